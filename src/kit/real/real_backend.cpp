// Real backend placeholder: to be replaced by GLFW, OpenGL and OpenAL.
#include <cstdio>

#include "kit/backend.h"
#include "kit/kit.h"

namespace kit {
// Satisfies the kit's interface without a window or any graphics: opening a window reports
// failure, running an app returns at once, and drawing calls drop their arguments. Only openWindow
// and log have a visible effect, both on stderr, and no state is kept between calls.
bool openWindow(int, int, WindowMode, const std::string&) {
    std::fprintf(stderr, "no window yet\n");
    return false;
}
// The app is never touched, so none of its callbacks run; the result is always 1.
int runApp(ofBaseApp&) { return 1; }
// Fixed at 1024 by 768 although no window opens, so dividing by either size stays defined.
int windowWidth() { return 1024; }
int windowHeight() { return 768; }
void setFullscreen(bool) {}
void hideCursor() {}
// Time stands still: two readings always differ by 0, so a loop waiting for time to pass would not
// end.
uint64_t elapsedMillis() { return 0; }
void setColor(int, int, int, int) {}
void setColor(Color) {}
void setColor(Color, int) {}
void fill() {}
void noFill() {}
void setLineWidth(float) {}
void drawCircle(float, float, float, float) {}
void drawCircle(float, float, float) {}
void drawLine(float, float, float, float) {}
void drawLine(float, float, float, float, float, float) {}
void drawBox(float, float, float, float) {}
void drawBox(float, float, float, float, float, float) {}
void setSphereResolution(int) {}
void drawSphere(float, float, float, float) {}
void background(int, int, int, int, bool) {}
void clear(int, int, int, int) {}
void drawCircularGradient(Color, Color) {}
void drawBitmapString(const std::string&, float, float, float) {}
// Any level but Error is labelled notice. The text is passed as an argument, not as the format, so
// a percent sign in it prints as it is.
void log(LogLevel level, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Error ? "error" : "notice", text.c_str());
}
namespace backend {
void drawFontText(const FontAtlas&, const std::string&, float, float) {}
}  // namespace backend
}  // namespace kit
