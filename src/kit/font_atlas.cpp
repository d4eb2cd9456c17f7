// Rasterising a font with FreeType into one coverage atlas: every byte glyph
// from 32 to 255 the font has (bytes above 127 read as Latin-1), packed in
// shelves, once at load time.
#include "kit/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr int kFirstByte = 32;
constexpr int kAtlasWidth = 1024;
constexpr int kPadding = 1;  // empty texels between glyphs, so filtering never bleeds
// Glyphs this large fill an atlas of 1024 by about 16384 texels, the most the
// atlas files allow; larger ones are refused rather than rasterised.
constexpr int kLargestSize = 256;

// One FreeType library for the whole run.
struct FreeType {
    FT_Library library = nullptr;
    FreeType() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeType() {
        if (library) FT_Done_FreeType(library);
    }
};

FT_Library freeType() {
    static FreeType ft;
    return ft.library;
}

struct FaceHolder {
    FT_Face face = nullptr;
    ~FaceHolder() {
        if (face) FT_Done_Face(face);
    }
};

struct RenderedGlyph {
    int byte = 0;
    Glyph glyph;
    std::vector<uint8_t> coverage;  // width x height
};

// Copies FreeType's bitmap into one byte of coverage per pixel.
std::vector<uint8_t> coverageOf(const FT_Bitmap& bitmap) {
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (int col = 0; col < w; ++col) {
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                value = (src[col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
            } else {
                value = src[col];
            }
            out[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)] = value;
        }
    }
    return out;
}

}  // namespace

bool buildFontAtlas(const std::string& path, int size, bool antialiased, FontAtlas& out) {
    FT_Library library = freeType();
    if (!library || size < 1 || size > kLargestSize) return false;
    FaceHolder holder;
    if (FT_New_Face(library, path.c_str(), 0, &holder.face) != 0) return false;
    FT_Face face = holder.face;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    // Bytes above 127 are read as Latin-1, which is Unicode's first block.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    const FT_Int32 loadFlags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    std::vector<RenderedGlyph> rendered;
    for (int byte = kFirstByte; byte < 256; ++byte) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(byte));
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, loadFlags) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        RenderedGlyph g;
        g.byte = byte;
        g.glyph.width = static_cast<int>(slot->bitmap.width);
        g.glyph.height = static_cast<int>(slot->bitmap.rows);
        g.glyph.bearingX = slot->bitmap_left;
        g.glyph.bearingY = slot->bitmap_top;
        g.glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.coverage = coverageOf(slot->bitmap);
        rendered.push_back(std::move(g));
    }
    // A font without the plain ASCII letters is of no use for the game's text.
    const bool hasLetters = std::any_of(rendered.begin(), rendered.end(), [](const RenderedGlyph& g) {
        return g.byte == 'a' && g.glyph.advance > 0;
    });
    if (!hasLetters) return false;

    // Shelf packing, tallest glyphs first so the shelves stay tight. Shelf 0
    // starts after the solid texel at (0, 0).
    std::vector<RenderedGlyph*> order;
    for (auto& g : rendered) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const RenderedGlyph* a, const RenderedGlyph* b) {
        return a->glyph.height > b->glyph.height;
    });
    int penX = 1 + kPadding;
    int shelfY = 0;
    int shelfHeight = 1;
    for (RenderedGlyph* g : order) {
        const int w = std::min(g->glyph.width, kAtlasWidth - 2 * kPadding);
        if (penX + w + kPadding > kAtlasWidth) {
            shelfY += shelfHeight + kPadding;
            shelfHeight = 0;
            penX = 0;
        }
        g->glyph.width = w;
        g->glyph.x = penX;
        g->glyph.y = shelfY;
        penX += w + kPadding;
        shelfHeight = std::max(shelfHeight, g->glyph.height);
    }

    FontAtlas atlas;
    atlas.size = size;
    atlas.width = kAtlasWidth;
    atlas.height = shelfY + shelfHeight + kPadding;
    atlas.pixels.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height), 0);
    atlas.pixels[0] = 255;
    for (const auto& g : rendered) {
        const Glyph& glyph = g.glyph;
        const int sourceWidth = static_cast<int>(g.coverage.size()) / std::max(glyph.height, 1);
        for (int row = 0; row < glyph.height; ++row) {
            const auto* src = g.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(sourceWidth);
            auto* dst = atlas.pixels.data() +
                        static_cast<size_t>(glyph.y + row) * static_cast<size_t>(atlas.width) +
                        static_cast<size_t>(glyph.x);
            std::copy(src, src + glyph.width, dst);
        }
        atlas.glyphs[static_cast<size_t>(g.byte)] = glyph;
    }
    atlas.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    atlas.source = path;
    atlas.antialiased = antialiased;

    replaceFontAtlas(out, std::move(atlas));
    return true;
}

}  // namespace kit
