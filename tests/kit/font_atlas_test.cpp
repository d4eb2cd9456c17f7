// The font atlas: every glyph rasterised once into one coverage image, and
// files that are no font refused.
#include "kit/font_atlas.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/kit.h"

namespace {
std::string dataFont(const char* name) { return kit::dataPath(name); }

// Whether two glyphs' rectangles share a texel.
bool overlap(const kit::Glyph& a, const kit::Glyph& b) {
    // The rectangles are half-open, so glyphs that only touch don't overlap: one at x 0 with width
    // 10 and one at x 10 fail the test 10 < 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

// Runs over two fonts and checks the layout that text drawing relies on: rectangles inside the
// image, none sharing a texel, and texel (0, 0) left to untextured shapes.
TEST(FontAtlas, HoldsEveryPrintableAsciiGlyphInItsOwnPlace) {
    for (const char* file : {"spartan.ttf", "DejaVuSansMono.ttf"}) {
        SCOPED_TRACE(file);
        kit::FontAtlas atlas;
        ASSERT_TRUE(kit::buildFontAtlas(dataFont(file), 30, true, atlas));
        EXPECT_EQ(atlas.size, 30);
        // One byte of coverage per texel. This must hold before the pixels are indexed below,
        // hence ASSERT; each side is widened before multiplying so the product can't overflow an
        // int.
        ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height));
        EXPECT_EQ(atlas.pixels[0], 255) << "the solid texel untextured shapes use";
        EXPECT_GT(atlas.lineHeight, 30 * 0.9f);
        // A space has no ink, so only its advance is checked, and the loop over visible glyphs
        // starts at 33.
        EXPECT_GT(atlas.glyphs[' '].advance, 0);
        for (int c = 33; c < 127; ++c) {
            const kit::Glyph& g = atlas.glyphs[static_cast<size_t>(c)];
            ASSERT_GT(g.width, 0) << char(c);
            ASSERT_GT(g.height, 0) << char(c);
            EXPECT_GT(g.advance, 0) << char(c);
            EXPECT_GE(g.x, 0);
            EXPECT_LE(g.x + g.width, atlas.width);
            EXPECT_LE(g.y + g.height, atlas.height);
            EXPECT_FALSE(g.x == 0 && g.y == 0) << "texel (0, 0) is kept solid";
            // Comparing with lower codes only still meets each pair once, 94 * 93 / 2 = 4371 pairs
            // for codes 33 to 126.
            for (int d = 33; d < c; ++d)
                ASSERT_FALSE(overlap(g, atlas.glyphs[static_cast<size_t>(d)])) << char(c) << char(d);
        }
        // Some coverage is in the atlas where 'H' sits.
        const kit::Glyph& h = atlas.glyphs['H'];
        // Counts texels more than half covered, reading the image row by row at y * width + x. The
        // two stems of an 'H' should give more than two such texels per row on average, which a
        // blank or misplaced rectangle would not.
        int covered = 0;
        for (int y = h.y; y < h.y + h.height; ++y) {
            for (int x = h.x; x < h.x + h.width; ++x)
                covered += atlas.pixels[static_cast<size_t>(y * atlas.width + x)] > 128;
        }
        EXPECT_GT(covered, h.height * 2);
    }
}

// Size 48 is four times size 12, so measures should be too. The tolerance is 4 because one texel
// of rounding at the small size counts fourfold after the multiplication.
TEST(FontAtlas, SizeScalesTheGlyphs) {
    kit::FontAtlas small, large;
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("spartan.ttf"), 12, true, small));
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("spartan.ttf"), 48, true, large));
    EXPECT_NEAR(large.glyphs['H'].height, 4 * small.glyphs['H'].height, 4);
    EXPECT_NEAR(large.glyphs['m'].advance, 4 * small.glyphs['m'].advance, 4);
}

// A font sized from a window draws no larger than the browser's largest
// baked atlas, however tall the window; the atlas itself refuses sizes it
// could not hold.
TEST(FontAtlas, AFontAskedForHugeGlyphsIsRasterisedAtTheLargestSize) {
    struct Case {
        int asked;
        int rasterised;
    };
    // getSize() keeps reporting the size asked for, while the atlas behind it stops at 64: asking
    // for 65 gives 65 and 64. The last case is the largest int, where any arithmetic on the size
    // before it is capped could overflow.
    for (const Case c : {Case{30, 30}, Case{64, 64}, Case{65, 64}, Case{4000, 64}, Case{2147483647, 64}}) {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.load("spartan.ttf", c.asked)) << c.asked;
        EXPECT_EQ(font.getSize(), c.asked);
        EXPECT_EQ(font.atlas()->size, c.rasterised) << c.asked;
    }
    // Building an atlas directly isn't held to 64: 256 is the last size accepted, with a height of
    // at most 16384 texels, and 257 returns false.
    kit::FontAtlas atlas;
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("spartan.ttf"), 256, true, atlas));
    EXPECT_LE(atlas.height, 1 << 14);
    EXPECT_FALSE(kit::buildFontAtlas(dataFont("spartan.ttf"), 257, true, atlas));
}

// The third argument of buildFontAtlas turns antialiasing on; with it off, each texel is either 0
// or 255.
TEST(FontAtlas, WithoutAntialiasingCoverageIsAllOrNothing) {
    kit::FontAtlas atlas;
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("spartan.ttf"), 24, false, atlas));
    for (uint8_t p : atlas.pixels) ASSERT_TRUE(p == 0 || p == 255) << int(p);
}

TEST(FontAtlas, MonospaceFontAdvancesAlike) {
    kit::FontAtlas atlas;
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("DejaVuSansMono.ttf"), 13, true, atlas));
    for (int c : {'i', 'W', '.', 'm'})
        EXPECT_FLOAT_EQ(atlas.glyphs[static_cast<size_t>(c)].advance, atlas.glyphs['a'].advance);
}

// Each refusal must return false and leave a fresh atlas without pixels, so a caller can't mistake
// half-built data for a font.
TEST(FontAtlas, FilesThatAreNoFontAreRefused) {
    const auto folder = std::filesystem::temp_directory_path();
    const auto garbage = folder / "font-atlas-garbage.ttf";
    const auto empty = folder / "font-atlas-empty.ttf";
    {
        // The inner block closes both streams, so the bytes are on file before they are read.
        // Since 131 is odd, the pattern runs through all 256 byte values before repeating, and is
        // the same on each run.
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 10000; ++i) out.put(static_cast<char>((i * 131) & 0xff));
        std::ofstream{empty};
    }
    for (const std::string& path :
         {garbage.string(), empty.string(), (folder / "no-such-font.ttf").string()}) {
        kit::FontAtlas atlas;
        EXPECT_FALSE(kit::buildFontAtlas(path, 20, true, atlas)) << path;
        EXPECT_TRUE(atlas.pixels.empty());
    }
    // Here the font itself is good, so the refusal can only come from the size.
    kit::FontAtlas atlas;
    EXPECT_FALSE(kit::buildFontAtlas(dataFont("spartan.ttf"), 0, true, atlas)) << "size 0";
    std::filesystem::remove(garbage);
    std::filesystem::remove(empty);
}

// The browser build reads atlases baked by this build: what is read is what
// was written, and a damaged file is refused without touching the atlas.
TEST(FontAtlasFile, ReadsBackWhatWasWrittenAndRefusesDamage) {
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char folderName[] = "/tmp/font-atlas-file-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::filesystem::path folder = folderName;
    kit::FontAtlas baked;
    ASSERT_TRUE(kit::buildFontAtlas(dataFont("spartan.ttf"), 23, true, baked));
    const std::string path = kit::bakedAtlasPath((folder / "spartan.ttf").string(), 23, true);
    EXPECT_EQ(path, (folder / "spartan.ttf.23.atlas").string());
    ASSERT_TRUE(kit::writeFontAtlas(path, baked));

    kit::FontAtlas read;
    ASSERT_TRUE(kit::readFontAtlas(path, read));
    EXPECT_EQ(read.size, 23);
    EXPECT_EQ(read.width, baked.width);
    EXPECT_EQ(read.height, baked.height);
    EXPECT_EQ(read.lineHeight, baked.lineHeight);
    EXPECT_EQ(read.pixels, baked.pixels);
    // Covers all 256 entries, not just the printable ones, and compares exactly: a round trip
    // through the file must not change a float.
    for (size_t c = 0; c < 256; ++c) {
        const kit::Glyph &a = read.glyphs[c], &b = baked.glyphs[c];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                    a.bearingX == b.bearingX && a.bearingY == b.bearingY && a.advance == b.advance)
            << c;
    }

    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string damaged = (folder / "damaged.atlas").string();
    // Returns true only if reading fails and the target is as it was. Size 7 is a marker that an
    // early write to the header fields would replace. The temporary stream closes at the end of
    // its statement, before the read.
    auto refused = [&](const std::string& content) {
        std::ofstream(damaged, std::ios::binary) << content;
        kit::FontAtlas target;
        target.size = 7;
        return !kit::readFontAtlas(damaged, target) && target.size == 7 && target.pixels.empty();
    };
    EXPECT_TRUE(refused(bytes.substr(0, bytes.size() - 1))) << "cut short";
    EXPECT_TRUE(refused("not an atlas at all")) << "no atlas";
    std::string outside = bytes;
    // Glyph records take 28 bytes each and follow the 24 bytes in front. 'H' is code 72, so its
    // record starts at 24 + 72 * 28 = 2040, and the two bytes changed there belong to its x. A
    // change to the file layout must be followed here.
    const size_t firstGlyph = 8 + 16;                          // magic, header
    outside[firstGlyph + 'H' * 28] = static_cast<char>(0x7f);  // 'H' starts far right of the atlas
    outside[firstGlyph + 'H' * 28 + 1] = static_cast<char>(0x7f);
    EXPECT_TRUE(refused(outside)) << "a glyph outside the atlas";
    EXPECT_FALSE(kit::readFontAtlas((folder / "missing.atlas").string(), read));
    std::filesystem::remove_all(folder);
}
