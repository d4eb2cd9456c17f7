// Offscreen runs: an OpenGL 2.1 context in a hidden GLFW window or on Mesa's
// surfaceless EGL platform, frames drawn into a framebuffer object of the
// game's window size and read back, and the sound through OpenAL Soft's
// loopback device.
#include "kit/offscreen.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "kit/audio_loopback.h"
#include "kit/kit.h"
#include "kit/real/renderer.h"
#include "kit/recording.h"

namespace kit {
namespace {

// The one offscreen session. Either window or context is set while it is open, and closeOffscreen
// tells from them what to tear down; a non-zero framebuffer marks an opening that fully succeeded.
struct Offscreen {
    GLFWwindow* window = nullptr;  // the hidden window, when there is a display
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;  // its renderbuffer
    // The size of the storage last allocated; 0 before the first sizeFramebuffer.
    int width = 0, height = 0;
    // RGBA, bottom row first as OpenGL reads it; overwritten by the next frame, so afterFrame's
    // pointer shows a frame only until then.
    std::vector<uint8_t> pixels;
    OffscreenTimes times;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Offscreen& off() {
    static Offscreen o;
    return o;
}

// An empty variable counts as unset. Whether the display works only shows in openHiddenWindow.
bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

bool openHiddenWindow() {
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    // The window's size does not matter: frames go to the framebuffer object, and the window only
    // brings the context.
    off().window = glfwCreateWindow(64, 64, "offscreen", nullptr, nullptr);
    if (off().window == nullptr) {
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(off().window);
    return true;
}

bool openSurfacelessEgl() {
    // Asked without a display, since this extension belongs to EGL itself and is needed to get the
    // display.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return false;
    auto& o = off();
    o.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (o.display == EGL_NO_DISPLAY || !eglInitialize(o.display, &major, &minor)) return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    // EGL makes OpenGL ES contexts unless told otherwise, so the API is bound first. The second
    // extension lets the context be current with no surface.
    if (eglBindAPI(EGL_OPENGL_API) == EGL_TRUE &&
        epoxy_has_egl_extension(o.display, "EGL_KHR_surfaceless_context"))
        o.context = eglCreateContext(o.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (o.context == EGL_NO_CONTEXT ||
        eglMakeCurrent(o.display, EGL_NO_SURFACE, EGL_NO_SURFACE, o.context) != EGL_TRUE) {
        if (o.context != EGL_NO_CONTEXT) eglDestroyContext(o.display, o.context);
        eglTerminate(o.display);
        // Cleared so that closeOffscreen does not destroy them a second time.
        o.context = EGL_NO_CONTEXT;
        o.display = EGL_NO_DISPLAY;
        return false;
    }
    return true;
}

// The framebuffer object at the size the game sees its window now.
void sizeFramebuffer(int width, int height) {
    auto& o = off();
    // Called before every draw, so storage is replaced only when the size changes.
    if (width == o.width && height == o.height) return;
    real::drawInto(0);
    glBindRenderbuffer(GL_RENDERBUFFER, o.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.colour);
    real::drawInto(o.framebuffer);
    real::setViewSize(width, height);
    o.width = width;
    o.height = height;
    // Four bytes a pixel: 640 x 480 takes 1,228,800 bytes.
    o.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

}  // namespace

// Tries the hidden window first, then EGL, and checks the context before making the framebuffer. A
// second call while open changes nothing, not even how; error is written only on failure.
bool openOffscreen(std::string& how, std::string& error) {
    auto& o = off();
    if (o.framebuffer != 0) return true;
    // As a window's opening does; a replay has chosen its recorded seed.
    seedAtStartup(0);
    if (haveDisplay() && openHiddenWindow()) {
        how = "a hidden window";
    } else if (openSurfacelessEgl()) {
        how = "a surfaceless EGL context";
    } else {
        error = haveDisplay() ? "no OpenGL context could be made, in a hidden window or with EGL"
                              : "no display, and no surfaceless EGL context could be made";
        return false;
    }
    // Framebuffer objects are core from OpenGL 3.0; a 2.1 context needs the extension. The version
    // reads as 10 * major + minor, so 2.1 is 21.
    const bool framebuffers = epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    if (epoxy_gl_version() < 21 || !framebuffers || !real::initRenderer()) {
        error = "the OpenGL context cannot draw the game offscreen (OpenGL " +
                std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) + ")";
        closeOffscreen();
        return false;
    }
    // Only the names are made here; storage comes with the first sizeFramebuffer in runOffscreen.
    glGenFramebuffers(1, &o.framebuffer);
    glGenRenderbuffers(1, &o.colour);
    return true;
}

// Returns 1 if nothing is open. Frames count from 1, and finished is asked before each, so a run
// may draw none; setup and exit are still called.
int runOffscreen(ofBaseApp& app, const OffscreenRun& run) {
    auto& o = off();
    if (o.framebuffer == 0) return 1;
    ofBaseApp& front = recording::front(app);
    sizeFramebuffer(windowWidth(), windowHeight());
    front.setup();
    for (int64_t frame = 1; !run.finished(); ++frame) {
        run.beforeFrame(frame);
        const auto drawing = std::chrono::steady_clock::now();
        front.update();
        // The window size may have changed during update, so the framebuffer follows before the
        // frame starts.
        sizeFramebuffer(windowWidth(), windowHeight());
        real::startFrame(o.width, o.height);
        front.draw();
        real::finishFrame();
        // A software rasteriser works on the frame until here.
        glFinish();
        // Counts update, resizing and drawing, but not beforeFrame.
        o.times.drawing += secondsSince(drawing);
        const auto reading = std::chrono::steady_clock::now();
        // No padding between rows, as pixels holds exactly width * height * 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, o.pixels.data());
        o.times.readBack += secondsSince(reading);
        if (!run.afterFrame(FramePicture{o.width, o.height, o.pixels.data()})) break;
    }
    front.exit();
    return 0;
}

// The GL objects and the renderer go first, while their context is still current; the window or
// EGL context goes last.
void closeOffscreen() {
    auto& o = off();
    if (o.framebuffer != 0) {
        real::drawInto(0);
        glDeleteFramebuffers(1, &o.framebuffer);
        glDeleteRenderbuffers(1, &o.colour);
        o.framebuffer = o.colour = 0;
        // Back to 0, so a later opening allocates storage for its new renderbuffer.
        o.width = o.height = 0;
    }
    real::shutdownRenderer();
    if (o.window != nullptr) {
        glfwDestroyWindow(o.window);
        glfwTerminate();
        o.window = nullptr;
    }
    if (o.context != EGL_NO_CONTEXT) {
        // Released first, since EGL puts off destroying a context that is still current.
        eglMakeCurrent(o.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(o.display, o.context);
        eglTerminate(o.display);
        o.context = EGL_NO_CONTEXT;
        o.display = EGL_NO_DISPLAY;
    }
}

// Totals in seconds over every run so far; closing does not reset them.
OffscreenTimes offscreenTimes() { return off().times; }

// Closes any open device first, and sounds loaded before then play nothing afterwards, so call it
// before the game loads its sounds.
bool captureSound(int rate) { return audio::openLoopbackDevice(rate); }

// The buffer must hold frames * 2 floats; without a loopback device it is filled with silence.
// Mixing also moves the clock that voice fades run on: at 48000 frames a second, a 60 ms fade
// lasts 2880 mixed frames.
void mixCapturedSound(float* stereo, int frames) { audio::renderLoopback(stereo, frames); }

}  // namespace kit
