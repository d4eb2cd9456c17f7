// The frame read back from the framebuffer, rows turned top first.
#include "kit/frame_pixels.h"

#include <algorithm>
#include <cstddef>

#include "kit/real/render_stats.h"

namespace kit {

FramePixels readFramePixels() {
    const real::FrameImage image = real::grabFrame();
    FramePixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.rgba.resize(image.rgba.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        // Row y is taken from row height - 1 - y: in an image 600 rows high, y = 0 copies row 599
        // and y = 599 copies row 0.
        const auto from =
            image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image.height - 1 - y));
        std::copy(from, from + static_cast<std::ptrdiff_t>(row),
                  pixels.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    // Alpha is the fourth byte of each pixel; whatever was read there is overwritten, so the
    // picture is opaque.
    for (size_t i = 3; i < pixels.rgba.size(); i += 4) pixels.rgba[i] = 255;
    return pixels;
}

}  // namespace kit
