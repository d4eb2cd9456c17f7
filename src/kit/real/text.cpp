// Text on the real backend: TrueType text and the fixed-width bitmap text,
// both textured quads from a font atlas rasterised once. The bitmap text's
// font is DejaVu Sans Mono, set in 8 by 13 pixel cells like the classic
// bitmap fonts.
#include <cmath>
#include <memory>

#include "kit/backend.h"
#include "kit/font_atlas.h"
#include "kit/kit.h"
#include "kit/real/renderer.h"

namespace kit {
namespace {

constexpr const char* kBitmapFontFile = "DejaVuSansMono.ttf";
constexpr int kBitmapFontPixels = 13;  // rasterised size and line spacing
constexpr float kBitmapCellWidth = 8;  // pen advance of every character

// Places the glyphs of text with the pen starting at (x, y) on the baseline,
// each glyph on whole pixels so it stays crisp. advance overrides the font's
// own advances when it is above 0; a newline starts the next line.
void placeGlyphs(const FontAtlas& atlas, const std::string& text, float x, float y, float advance,
                 float lineHeight) {
    const unsigned texture = real::atlasTexture(atlas);
    if (texture == 0 && real::rendererReady()) return;
    int quads = 0;
    for (unsigned char c : text) {
        if (atlas.glyphs[c].width > 0 && atlas.glyphs[c].height > 0) ++quads;
    }
    if (quads > 0) {
        const Color color = real::drawState().color;
        const float invW = 1.0f / static_cast<float>(atlas.width);
        const float invH = 1.0f / static_cast<float>(atlas.height);
        real::Vertex* out = real::appendVertices(quads * 6, texture);
        float penX = x;
        float penY = y;
        for (unsigned char c : text) {
            if (c == '\n') {
                penX = x;
                penY += lineHeight;
                continue;
            }
            const Glyph& g = atlas.glyphs[c];
            if (g.width > 0 && g.height > 0) {
                const float left = std::round(penX) + static_cast<float>(g.bearingX);
                const float top = std::round(penY) - static_cast<float>(g.bearingY);
                const float right = left + static_cast<float>(g.width);
                const float bottom = top + static_cast<float>(g.height);
                const float u0 = static_cast<float>(g.x) * invW;
                const float v0 = static_cast<float>(g.y) * invH;
                const float u1 = static_cast<float>(g.x + g.width) * invW;
                const float v1 = static_cast<float>(g.y + g.height) * invH;
                const real::Vertex corners[4] = {{left, top, u0, v0, color.r, color.g, color.b, color.a},
                                                 {right, top, u1, v0, color.r, color.g, color.b, color.a},
                                                 {right, bottom, u1, v1, color.r, color.g, color.b, color.a},
                                                 {left, bottom, u0, v1, color.r, color.g, color.b, color.a}};
                for (int i : {0, 1, 2, 0, 2, 3}) *out++ = corners[i];
            }
            penX += advance > 0 ? advance : g.advance;
        }
    }
    real::primitiveDone();
}

// The bitmap text's atlas, built at its first use; null if the font will not
// load (said once in the log).
const FontAtlas* bitmapFont() {
    static std::unique_ptr<FontAtlas> atlas;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto built = std::make_unique<FontAtlas>();
        const std::string path = dataPath(kBitmapFontFile);
        if (buildFontAtlas(path, kBitmapFontPixels, true, *built)) {
            atlas = std::move(built);
        } else {
            logError("drawBitmapString(): couldn't load the fixed-width font \"" + path + "\"");
        }
    }
    return atlas.get();
}

}  // namespace

void drawBitmapString(const std::string& text, float x, float y, float z) {
    const FontAtlas* atlas = bitmapFont();
    if (!atlas) return;
    // Bitmap text faces the screen at its projected origin, unscaled.
    const real::ScreenPoint origin = real::project(x, y, z);
    if (!origin.visible) return;
    placeGlyphs(*atlas, text, origin.x, origin.y, kBitmapCellWidth, kBitmapFontPixels);
}

namespace backend {
void drawFontText(const FontAtlas& atlas, const std::string& text, float x, float y) {
    placeGlyphs(atlas, text, x, y, 0, atlas.lineHeight);
}
}  // namespace backend

}  // namespace kit
