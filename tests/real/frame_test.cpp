// A whole frame of a started game in the real window: the background under
// its gradient, the craft at the centre in its colour, the cross-hair at the
// pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "support/real_window.h"

using realtest::drawFrame;
using realtest::near;

namespace {
const Color kBackground(208, 231, 250);  // the galaxy's background
const Color kCraft(242, 233, 123);       // the craft's colour

// Colour c seen through a translucent layer of colour over at opacity alpha.
Color over(Color c, Color top, int alpha) {
    auto mix = [alpha](int below, int above) { return (above * alpha + below * (255 - alpha) + 127) / 255; };
    return Color(mix(c.r, top.r), mix(c.g, top.g), mix(c.b, top.b));
}

// Whether a pixel within one of (x, y) has the colour: thin lines fall on either side of their ideal place.
bool nearby(const kit::real::FrameImage& image, int x, int y, Color color, int tolerance) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (near(image.at(x + dx, y + dy), color, tolerance)) return true;
    return false;
}

// Writes the frame as a PPM picture when ORRERY_FRAME_SHOT names a file, to look at by eye.
void saveIfAsked(const kit::real::FrameImage& image) {
    const char* path = std::getenv("ORRERY_FRAME_SHOT");
    if (path == nullptr) return;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    const int w = kit::windowWidth(), h = kit::windowHeight();
    std::fprintf(file, "P6\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = image.at(x, y);
            const unsigned char rgb[3] = {c.r, c.g, c.b};
            std::fwrite(rgb, 1, 3, file);
        }
    std::fclose(file);
}
}  // namespace

TEST_F(RealWindow, AFrameOfAStartedGameShowsBackgroundCraftAndCrossHair) {
    resetProcessState();
    kit::srand(20261215);
    kit::real::pinClock(0);
    auto app = std::make_unique<ofApp>();
    app->setup();
    app->mouseMoved(760, 210);
    // A few frames of play first, so the world has ticked and the craft has
    // fired; at a steady 60 a second, so where the shots are is the same on
    // every machine.
    kit::real::FrameImage image;
    for (int frame = 0; frame < 30; ++frame) {
        kit::real::pinClock(frame * 1000 / 60);
        app->update();
        image = drawFrame([&] { app->draw(); });
    }
    saveIfAsked(image);
    ASSERT_EQ(pointerX, 760);

    // Corners: the background under the gradient's dark outer colour at opacity 80.
    const Color corner = over(kBackground, Color(0, 0, 0), 80);
    int cornersClear = 0;
    for (auto [x, y] : {std::pair{1, 1}, {1022, 1}, {1, 766}, {1022, 766}})
        cornersClear += near(image.at(x, y), corner, 6) ? 1 : 0;
    EXPECT_GE(cornersClear, 3) << "a mote or a star may cover one corner, not more";

    // The craft is drawn last among the Bodies: its disc covers the centre.
    const auto& craft = app->bodies[0];
    ASSERT_FLOAT_EQ(craft.pos.x, 512);
    ASSERT_FLOAT_EQ(craft.pos.y, 384);
    ASSERT_GE(craft.radius, 40);
    for (auto [dx, dy] : {std::pair{0, 0}, {-30, 0}, {30, 0}, {0, -30}, {0, 30}, {-20, 20}, {20, -20}})
        EXPECT_TRUE(near(image.at(512 + dx, 384 + dy), kCraft, 3)) << "craft at offset " << dx << ", " << dy;
    EXPECT_TRUE(nearby(image, 512 + craft.radius, 384, Color(255, 255, 255), 3)) << "the craft's white ring";

    // The cross-hair's strokes: white at opacity 200 over what lies beneath; nothing at the pointer itself.
    const Color beneath = image.at(760, 210);
    const Color stroke = over(beneath, Color(255, 255, 255), 200);
    for (auto [x, y] : {std::pair{745, 195}, {775, 225}, {745, 225}, {775, 195}})
        EXPECT_TRUE(nearby(image, x, y, stroke, 8)) << "stroke near " << x << ", " << y;
    // The world's faint lines may cross the centre; the cross-hair's own white must not.
    for (auto [x, y] : {std::pair{760, 202}, {752, 210}, {768, 210}})
        EXPECT_FALSE(near(image.at(x, y), stroke, 24)) << "clear spot at " << x << ", " << y;
}
