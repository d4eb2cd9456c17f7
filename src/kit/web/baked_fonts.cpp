// Fonts in the browser: the atlases the desktop's FreeType baked at build
// time, one file per font and size, in place of rasterising at load time.
// A size that was not baked uses the nearest smaller one that was.
#include "kit/font_atlas.h"

namespace kit {

namespace {
constexpr int kSmallestBaked = 8;
}

bool buildFontAtlas(const std::string& path, int size, bool antialiased, FontAtlas& out) {
    for (int s = size; s >= kSmallestBaked; --s) {
        if (readFontAtlas(bakedAtlasPath(path, s, antialiased), out)) return true;
    }
    return false;
}

}  // namespace kit
