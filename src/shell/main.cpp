// Opens the window, builds the one application object and runs it.
#include <memory>

#include "kit/kit.h"
#include "shell/game_name.h"
#include "shell/ofApp.h"

int main() {
    if (!kit::openWindow(1024, 768, kit::WindowMode::Windowed, kGameName)) return 1;
    // The object is large and lives for the whole run: keep it off the stack.
    auto app = std::make_unique<ofApp>();
    return kit::runApp(*app);
}
