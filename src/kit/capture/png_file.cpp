// PNG files through libpng: RGB rows from RGBA pictures, into a temporary
// file beside the target that is renamed over it once complete.
#include "kit/capture/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/platform.h"
#include "kit/printable.h"
#include "kit/safe_file.h"

namespace kit::capture {
namespace {

struct PngError {
    std::string text;
};

void onError(png_structp png, png_const_charp message) {
    static_cast<PngError*>(png_get_error_ptr(png))->text = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Everything that may jump back from libpng happens here, with no C++ object
// that has a destructor alive across the jump.
bool encode(std::FILE* file, int width, int height, png_bytep* rows, PngSpeed speed, PngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (png == nullptr) {
        error.text = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (error.text.empty()) error.text = "out of memory";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, speed == PngSpeed::Fast ? 1 : 6);
    if (speed == PngSpeed::Fast) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              PngSpeed speed, std::string& error) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "cannot write \"" + path + "\": the picture is empty";
        return false;
    }
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> rgb(w * static_cast<size_t>(height) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) {
        const size_t from = bottomUp ? rows.size() - 1 - y : y;
        const uint8_t* in = rgba + from * w * 4;
        uint8_t* out = rgb.data() + y * w * 3;
        for (size_t x = 0; x < w; ++x) {
            out[x * 3] = in[x * 4];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 2];
        }
        rows[y] = out;
    }
    SafeFile temp;
    if (!temp.create(path, error)) return false;
    std::FILE* file = temp.file();
    PngError problem;
    const bool encoded = encode(file, width, height, rows.data(), speed, problem);
    // A picture the player keeps reaches the disk before its name does; frames
    // dumped by the hundred need not.
    if (!encoded) {
        error = "cannot write " + printable(path, 200) + " (" + problem.text + ")";
        return false;
    }
    if (speed == PngSpeed::Fast && !temp.close()) {
        error = "cannot write " + printable(path, 200) + " (" + std::strerror(errno) + ")";
        return false;
    }
    return temp.commit(error);
}

}  // namespace kit::capture
