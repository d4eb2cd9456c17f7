// Pictures as PNG files (libpng), written whole under a temporary name and
// renamed into place, so a reader never finds half a picture.
#pragma once

#include <cstdint>
#include <string>

namespace kit::capture {

enum class PngSpeed { Small, Fast };  // stronger compression, or quicker writing

// Writes an RGBA picture (alpha dropped) to path. bottomUp: the first row in
// memory is the picture's bottom row, as OpenGL reads it. On failure nothing
// is left at path or beside it, and error says why in one line.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba, bool bottomUp,
              PngSpeed speed, std::string& error);

}  // namespace kit::capture
