// Rasterising a font with FreeType into one atlas.
#include "kit/font_atlas.h"

#include <fstream>

namespace kit {

// Placeholder until the FreeType rasteriser lands: accepts any readable file.
bool buildFontAtlas(const std::string& path, int size, bool /*antialiased*/, FontAtlas& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out.size = size;
    return true;
}

}  // namespace kit
