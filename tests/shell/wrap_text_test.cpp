// Notes broken to fit a narrow window: groups of keys stay whole where they
// fit, words break only inside a group too wide, and nothing is lost.
#include "shell/wrap_text.h"

#include <gtest/gtest.h>

namespace {

// One unit a character, as a monospaced font would measure.
float characters(const std::string& text) { return static_cast<float>(text.size()); }

TEST(WrapToWidth, BreaksBetweenGroupsFirstThenBetweenWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short enough", 40, {"short enough"}},
        {"", 40, {}},
        // Whole groups of keys per line, their own separators kept.
        {"p pause    m mute    - = volume    f g full screen",
         24,
         {"p pause    m mute", "- = volume", "f g full screen"}},
        {"p pause    m mute    - = volume", 31, {"p pause    m mute    - = volume"}},
        // A sentence is one group: it breaks between words, as many as fit.
        {"move the mouse: your craft heads for the pointer",
         20,
         {"move the mouse: your", "craft heads for the", "pointer"}},
        // A group too wide breaks where the line it joins ends.
        {"ab    one two three four", 13, {"ab    one two", "three four"}},
        // A word wider than a line stands alone rather than being cut.
        {"a extraordinarily b", 5, {"a", "extraordinarily", "b"}},
        {"  padded   ", 40, {"padded"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapToWidth(c.text, c.width, characters), c.lines) << '"' << c.text << "\" in " << c.width;
    }
}

}  // namespace
