// Screenshots: the key, the picture read back between the game's drawing and
// the note, the PNG file in the pictures folder, and the note itself.
#include "desktop/screenshot.h"

#include <ctime>
#include <filesystem>

#include "kit/capture/pictures_folder.h"
#include "kit/capture/png_file.h"
#include "kit/kit.h"
#include "kit/path_text.h"
#include "kit/platform.h"

namespace {
constexpr auto kNoteTime = std::chrono::seconds(2);
constexpr float kBitmapAdvance = 8;  // pixels, each character of the kit's bitmap text
}  // namespace

std::string saveScreenshot(const kit::FramePixels& pixels, const std::string& picturesFolder,
                           std::time_t now) {
    namespace capture = kit::capture;
    if (picturesFolder.empty()) {
        kit::logError("screenshot: no home folder to keep pictures in; the game plays on");
        return "no screenshot: no pictures folder";
    }
    const std::string folder = picturesFolder + "/Orrery Drift";
    std::error_code failed;
    std::filesystem::create_directories(kit::pathOf(folder), failed);
    std::string error;
    if (failed) {
        error = "cannot write into \"" + folder + "\" (" + failed.message() + ")";
    } else {
        const std::string file = capture::screenshotName(folder, now);
        if (capture::writePng(file, pixels.width, pixels.height, pixels.rgba.data(), false,
                              capture::PngSpeed::Small, error)) {
            kit::logNotice("screenshot: saved \"" + file + "\"");
            return "screenshot saved: " + file;
        }
    }
    kit::logError("screenshot: " + error + "; the game plays on");
    return "no screenshot: " + error;
}

void ScreenshotFront::keyReleased(int key) {
    if (kit::isScreenshotKey(key)) {
        wanted_ = true;
        kit::requestRedraw();  // a paused window draws only when asked
    }
    // Paused, the game hears nothing: the shell's rule, kept here too.
    if (!kit::paused()) inner_.keyReleased(key);
}

void ScreenshotFront::draw() {
    inner_.draw();
    if (wanted_) {
        wanted_ = false;
        note_ = saveScreenshot(kit::readFramePixels(), kit::platform::picturesFolder(), std::time(nullptr));
        noteUntil_ = Clock::now() + kNoteTime;
    }
    if (note_.empty() || Clock::now() >= noteUntil_) return;
    // A paused window draws only when asked: ask until the note is gone.
    if (kit::paused()) kit::requestRedraw();
    // Low in the window, light on a dark panel, over whatever the game drew.
    const float x = 12, y = static_cast<float>(kit::windowHeight()) - 14;
    kit::pushStyle();
    kit::fill();
    kit::setColor(0, 0, 0, 190);
    kit::drawRectangle(x - 6, y - 14, kBitmapAdvance * static_cast<float>(note_.size()) + 12, 21);
    kit::setColor(255, 255, 255, 255);
    kit::drawBitmapString(note_, x, y);
    kit::popStyle();
}
