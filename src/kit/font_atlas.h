// A font rasterised once at load time into one alpha texture atlas.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct Glyph {
    int x = 0, y = 0;           // top-left in the atlas, pixels
    int width = 0, height = 0;  // bitmap size, pixels
    int bearingX = 0;           // left edge from the pen position
    int bearingY = 0;           // top edge above the baseline
    float advance = 0;          // pen advance, pixels
};

struct FontAtlas {
    FontAtlas() = default;
    ~FontAtlas();  // hands its texture back to the backend
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    int size = 0;                     // size loaded with
    int width = 0, height = 0;        // atlas size, pixels
    std::vector<uint8_t> pixels;      // coverage, one byte per pixel
    std::array<Glyph, 256> glyphs{};  // by byte value
    float lineHeight = 0;
    // The size asked for, when this is a smaller size standing in for it
    // until the browser has fetched that one (0: it is the size asked for).
    int wanted = 0;
    mutable unsigned texture = 0;  // the real backend's texture, made at first draw
    // Where it came from, so that a screen with more pixels than window units
    // can have the same text rasterised at its own density.
    std::string source;
    bool antialiased = true;
    // That sharper copy, made by the real backend when first drawn at a
    // density other than 1 (null while the density is 1, or when that size
    // cannot be had), and the density it was made for.
    mutable std::unique_ptr<FontAtlas> sharp;
    mutable float sharpDensity = 1;
    mutable int sharpGeneration = 0;  // fontAtlasGeneration when it was made
};

// Rasterises every glyph of the file at the size (in pixels); false if it will
// not load. Texel (0, 0) is solid coverage, so untextured shapes can be drawn
// with any atlas bound and share the text's draw call.
bool buildFontAtlas(const std::string& path, int size, bool antialiased, FontAtlas& out);

// Counts the times atlases that were not to be had may have become
// available (the browser fetched one), so that a size asked for in vain is
// asked for again.
extern int fontAtlasGeneration;

// Set by a backend that makes textures from atlases; called with an atlas's
// texture when the atlas goes.
extern void (*releaseAtlasTexture)(unsigned texture);

// Moves from's glyphs and coverage into out, handing back out's texture.
void replaceFontAtlas(FontAtlas& out, FontAtlas&& from);

// ---- atlases baked at build time, for the browser build ----
// The file that holds the atlas of this font at this size.
std::string bakedAtlasPath(const std::string& fontPath, int size, bool antialiased);
// Writes and reads an atlas whole; false on any failure (a read leaves out as
// it was).
bool writeFontAtlas(const std::string& path, const FontAtlas& atlas);
bool readFontAtlas(const std::string& path, FontAtlas& out);

}  // namespace kit
