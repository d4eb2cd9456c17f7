// Font atlases as values and as files. The browser build reads atlases that
// the desktop's FreeType baked at build time, so both draw the same glyphs.
#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/font_atlas.h"

namespace kit {

// Moves atlases between objects and files and keeps their textures owned by one atlas at a time. A
// read fills a local atlas, checks it and passes it to replaceFontAtlas, which gives back the
// target's old texture before taking the new contents. Textures go back through the
// releaseAtlasTexture hook, skipped while it is null; texture 0 means there is none to give back.
void (*releaseAtlasTexture)(unsigned texture) = nullptr;
int fontAtlasGeneration = 0;

FontAtlas::~FontAtlas() {
    if (texture != 0 && releaseAtlasTexture) releaseAtlasTexture(texture);
}

// Neither from's texture nor its sharp copy is taken over; out ends with texture 0, so that one is
// made from the new pixels at the next draw.
void replaceFontAtlas(FontAtlas& out, FontAtlas&& from) {
    if (out.texture != 0) {
        if (releaseAtlasTexture) releaseAtlasTexture(out.texture);
        out.texture = 0;
    }
    out.size = from.size;
    out.wanted = from.wanted;
    out.width = from.width;
    out.height = from.height;
    out.pixels = std::move(from.pixels);
    out.glyphs = from.glyphs;
    out.lineHeight = from.lineHeight;
    out.source = std::move(from.source);
    out.antialiased = from.antialiased;
    // The sharp copy shows the old glyphs; its destructor hands back its own texture.
    out.sharp.reset();
    out.sharpDensity = 1;
    out.sharpGeneration = 0;
}

namespace {

// The file: this magic, then the header, 256 glyph records and the coverage,
// all in the machine's byte order (little-endian on every target we build).
constexpr char kMagic[8] = {'O', 'D', 'A', 'T', 'L', 'A', 'S', '1'};

struct Header {
    int32_t size, width, height;
    float lineHeight;
};

// Written and read as raw memory, so field order and sizes are the file format: seven 4-byte
// fields, 28 bytes a glyph. A change here or in Header needs a new kMagic, or files baked earlier
// would be misread.
struct GlyphRecord {
    int32_t x, y, width, height, bearingX, bearingY;
    float advance;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Size 18 without antialiasing turns "a.ttf" into "a.ttf.18-mono.atlas".
std::string bakedAtlasPath(const std::string& fontPath, int size, bool antialiased) {
    return fontPath + "." + std::to_string(size) + (antialiased ? "" : "-mono") + ".atlas";
}

bool writeFontAtlas(const std::string& path, const FontAtlas& atlas) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    const Header header{atlas.size, atlas.width, atlas.height, atlas.lineHeight};
    bool ok = std::fwrite(kMagic, sizeof kMagic, 1, file.get()) == 1 &&
              std::fwrite(&header, sizeof header, 1, file.get()) == 1;
    for (const Glyph& g : atlas.glyphs) {
        const GlyphRecord record{g.x, g.y, g.width, g.height, g.bearingX, g.bearingY, g.advance};
        ok = ok && std::fwrite(&record, sizeof record, 1, file.get()) == 1;
    }
    ok = ok && std::fwrite(atlas.pixels.data(), 1, atlas.pixels.size(), file.get()) == atlas.pixels.size();
    // Closing flushes buffered bytes and can fail, so its result counts too. release() keeps
    // FileCloser from closing the file twice, and fclose stands first so that it runs even when ok
    // is false.
    return std::fclose(file.release()) == 0 && ok;
}

// The file does not hold source, antialiased or wanted, so after a read out has their defaults:
// empty, true and 0.
bool readFontAtlas(const std::string& path, FontAtlas& out) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    char magic[sizeof kMagic] = {};
    Header header{};
    if (std::fread(magic, sizeof magic, 1, file.get()) != 1 ||
        std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        std::fread(&header, sizeof header, 1, file.get()) != 1)
        return false;
    // Bounds the allocation below to 16384 by 16384 one-byte pixels, 268435456 bytes.
    constexpr int32_t kLargest = 1 << 14;
    if (header.size < 1 || header.width < 1 || header.height < 1 || header.width > kLargest ||
        header.height > kLargest)
        return false;
    FontAtlas atlas;
    atlas.size = header.size;
    atlas.width = header.width;
    atlas.height = header.height;
    atlas.lineHeight = header.lineHeight;
    for (Glyph& g : atlas.glyphs) {
        GlyphRecord r{};
        if (std::fread(&r, sizeof r, 1, file.get()) != 1) return false;
        // A glyph must lie inside the atlas.
        if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > header.width ||
            r.y + r.height > header.height)
            return false;
        g = {r.x, r.y, r.width, r.height, r.bearingX, r.bearingY, r.advance};
    }
    atlas.pixels.resize(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height));
    if (std::fread(atlas.pixels.data(), 1, atlas.pixels.size(), file.get()) != atlas.pixels.size())
        return false;
    replaceFontAtlas(out, std::move(atlas));
    return true;
}

}  // namespace kit
