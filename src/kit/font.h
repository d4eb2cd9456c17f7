// TrueType text. Every glyph is rasterised once, when the font loads; drawing
// only places textured quads.
#pragma once

#include <memory>
#include <string>

namespace kit {
struct FontAtlas;

// The largest glyphs a font is rasterised at, on every backend (the browser
// bakes no larger): a font asked for larger draws at this size. Sizes come
// from the window, and a window's height from a recording.
constexpr int kLargestFontPixels = 64;
}  // namespace kit

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;

    // Replaces what the font held, rasterised at size or kLargestFontPixels,
    // whichever is smaller. On failure logs "loadFont(): ..." and leaves the
    // font unloaded.
    bool load(const std::string& file, int size, bool antialiased = true, bool fullCharacterSet = false,
              bool makeContours = false, float simplifyAmount = 0.3f, int dpi = 0);
    bool isLoaded() const;
    int getSize() const;
    // Current colour; an unloaded font logs "drawString(): font not allocated".
    void drawString(const std::string& text, float x, float y) const;
    float stringWidth(const std::string& text) const;

    const kit::FontAtlas* atlas() const { return atlas_.get(); }

private:
    std::unique_ptr<kit::FontAtlas> atlas_;
    int size_ = 0;
};
