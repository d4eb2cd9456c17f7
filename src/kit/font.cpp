// ofTrueTypeFont: loading through the atlas builder, drawing through the
// backend.
#include <algorithm>
#include <memory>

#include "kit/backend.h"
#include "kit/font_atlas.h"
#include "kit/kit.h"

// Builds a glyph atlas from a font file, then measures and draws text from it. The atlas pointer
// is the loaded state: load clears it first and sets it again only after a build succeeds, and
// drawing and measuring test it before use.
ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;

bool ofTrueTypeFont::load(const std::string& file, int size, bool antialiased, bool /*fullCharacterSet*/,
                          bool /*makeContours*/, float /*simplifyAmount*/, int /*dpi*/) {
    atlas_.reset();
    size_ = 0;
    auto atlas = std::make_unique<kit::FontAtlas>();
    const std::string path = kit::dataPath(file);
    // Only the raster size is capped: a load at 100 asks for glyphs at 64, yet getSize then
    // returns 100.
    if (size < 1 ||
        !kit::buildFontAtlas(path, std::min(size, kit::kLargestFontPixels), antialiased, *atlas)) {
        kit::logError("loadFont(): couldn't load font \"" + path + "\"");
        return false;
    }
    atlas_ = std::move(atlas);
    size_ = size;
    return true;
}

bool ofTrueTypeFont::isLoaded() const { return atlas_ != nullptr; }

int ofTrueTypeFont::getSize() const { return size_; }

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) const {
    if (!atlas_) {
        kit::logError("drawString(): font not allocated");
        return;
    }
    kit::backend::drawFontText(*atlas_, text, x, y);
}

float ofTrueTypeFont::stringWidth(const std::string& text) const {
    if (!atlas_) return 0;
    float width = 0;
    // Unsigned, so byte 0xE9 indexes glyph 233 and not a negative slot.
    for (unsigned char c : text) width += atlas_->glyphs[c].advance;
    return width;
}
