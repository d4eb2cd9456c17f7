// The browser's screenshot: the frame read back after the game's drawing,
// made a PNG by the browser's own encoder and handed to it as a download
// named for the local time.
#include "web/screenshot.h"

#include <emscripten.h>

#include <ctime>

#include "kit/frame_pixels.h"
#include "kit/kit.h"

namespace {

// The rows come top first; a 2-D canvas of the frame's size encodes them.
// clang-format off
EM_JS(void, downloadPng, (const uint8_t* rgba, int width, int height, const char* name), {
    const file = UTF8ToString(name);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    canvas.toBlob(function(blob) {
        if (!blob) return;
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = file;
        link.click();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    }, 'image/png');
});
// clang-format on

}  // namespace

void ScreenshotDownloadFront::keyReleased(int key) {
    if (kit::isScreenshotKey(key)) {
        wanted_ = true;
        kit::requestRedraw();  // a paused page draws only when asked
    }
    // Paused, the game hears nothing: the shell's rule, kept here too.
    if (!kit::paused()) inner_.keyReleased(key);
}

void ScreenshotDownloadFront::draw() {
    inner_.draw();
    if (!wanted_) return;
    wanted_ = false;
    const kit::FramePixels pixels = kit::readFramePixels();
    if (pixels.width <= 0 || pixels.height <= 0) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "orrery-drift-%Y%m%d-%H%M%S.png", &local);
    downloadPng(pixels.rgba.data(), pixels.width, pixels.height, name);
    kit::logNotice(std::string("screenshot: downloaded \"") + name + "\"");
}
