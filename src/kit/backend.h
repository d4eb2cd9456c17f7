// What each backend provides to the kit's shared parts (fonts, sounds) beyond
// the public kit functions. Not for game code.
#pragma once

#include <string>

namespace kit {
struct FontAtlas;

namespace backend {
// Places the glyphs of text from the atlas, baseline at y, in the current colour.
void drawFontText(const FontAtlas& atlas, const std::string& text, float x, float y);
}  // namespace backend
}  // namespace kit
