// Text on the real backend: TrueType text and the fixed-width bitmap text,
// both textured quads from a font atlas rasterised once. The bitmap text's
// font is DejaVu Sans Mono, set in 8 by 13 pixel cells like the classic
// bitmap fonts.
#include <algorithm>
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

// The atlas to draw base's text with at this density: base itself at 1 or
// less, or a copy rasterised at the density's size, made at its first use. Without
// one (a size the browser has not fetched yet), base, magnified. A base that
// stands in for a size not fetched yet gives way to that size once it arrives,
// at any density.
const FontAtlas& atlasAt(const FontAtlas& base, float density) {
    const int wanted = base.wanted > 0 ? base.wanted : base.size;
    // A window shown smaller than its units (a replay on a small screen)
    // keeps the atlas it has.
    if ((density <= 1.0f && wanted == base.size) || base.source.empty()) return base;
    const float scale = std::max(density, 1.0f);
    const int size = static_cast<int>(std::lround(static_cast<float>(wanted) * scale));
    if (size == base.size) return base;
    const bool asked = base.sharpDensity == scale && base.sharpGeneration == fontAtlasGeneration;
    if (!asked && (!base.sharp || base.sharp->size != size)) {
        auto built = std::make_unique<FontAtlas>();
        // A smaller size found in its place would be no sharper.
        if (buildFontAtlas(base.source, size, base.antialiased, *built) && built->size == size) {
            base.sharp = std::move(built);
        } else {
            base.sharp.reset();
        }
    }
    base.sharpDensity = scale;
    base.sharpGeneration = fontAtlasGeneration;
    return base.sharp ? *base.sharp : base;
}

// Places the glyphs of text with the pen starting at (x, y) on the baseline,
// each glyph on whole framebuffer pixels so it stays crisp. advance overrides
// the font's own advances when it is above 0; a newline starts the next line.
// The pen moves by base's advances at any density, so text takes the same
// room on every screen.
void placeGlyphs(const FontAtlas& base, const std::string& text, float x, float y, float advance,
                 float lineHeight) {
    const float density = real::pixelDensity();
    const FontAtlas& atlas = atlasAt(base, density);
    // Window units per atlas pixel, and framebuffer pixels per window unit.
    const float scale = std::max(density, 1.0f);
    const float unit = &atlas == &base ? 1.0f : 1.0f / scale;
    const float grid = &atlas == &base ? 1.0f : scale;
    // The advances of the size asked for: a stand-in's are its own.
    const bool standIn = base.wanted > 0 && base.wanted != base.size;
    const FontAtlas& spacing = standIn ? atlas : base;
    const float spacingUnit = standIn ? unit : 1.0f;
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
                const float left = std::round(penX * grid) / grid + static_cast<float>(g.bearingX) * unit;
                const float top = std::round(penY * grid) / grid - static_cast<float>(g.bearingY) * unit;
                const float right = left + static_cast<float>(g.width) * unit;
                const float bottom = top + static_cast<float>(g.height) * unit;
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
            penX += advance > 0 ? advance : spacing.glyphs[c].advance * spacingUnit;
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
