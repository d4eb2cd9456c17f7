/*
 * Draws single frames of the game against the headless kit, which records every draw call, and
 * checks what was drawn, in what order and in which colours. The fixture builds an app holding one
 * player body in the middle of a 1024 by 768 window. Each test then adds bodies or sets state,
 * calls frame() and picks the calls it needs out of the returned record. Order matters throughout,
 * because a call's place in the record is its place in the painting, so later calls lie on top.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

namespace {
using kit::headless::DrawCall;
using kit::headless::DrawKind;

// Copies the matching calls in their drawn order, so the result stays valid after a later frame
// clears the records, and index checks on it are checks of painting order.
std::vector<DrawCall> only(const std::vector<DrawCall>& calls, DrawKind kind) {
    std::vector<DrawCall> out;
    for (const auto& call : calls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

// Compares exactly and in one direction, from first point to second; a line drawn the other way
// round does not match. The tests pass whole-number coordinates, which a float holds without
// rounding.
bool isLineBetween(const DrawCall& call, float x1, float y1, float x2, float y2) {
    return call.kind == DrawKind::Line && call.x == x1 && call.y == y1 && call.x2 == x2 && call.y2 == y2;
}

class FrameDrawing : public testing::Test {
protected:
    void SetUp() override {
        // The window size comes first because the expected positions rest on it: the player at
        // (512, 384) is its centre.
        kit::headless::reset(1024, 768);
        resetProcessState();
        app = std::make_unique<ofApp>();
        app->momentThreshold = 30;
        Body player;
        player.isPlayer = true;
        player.team = kTeamPlayer;
        player.pos = {512, 384, 0};
        player.radius = 40;
        player.color = Color(242, 233, 123);
        player.alpha = 255;
        // The player becomes bodies[0]; tests that add bodies rely on it staying there.
        app->bodies.push_back(player);
    }

    // Clears the records before drawing, so calls from setup or an earlier frame never count. The
    // result is a reference to the kit's own record: finish with it, or copy through only(),
    // before calling frame() again.
    const std::vector<DrawCall>& frame() {
        kit::headless::clearRecords();
        app->draw();
        return kit::headless::drawCalls();
    }

    std::unique_ptr<ofApp> app;
};
}  // namespace

TEST_F(FrameDrawing, StartsWithTheGradientOverTheBackground) {
    app->gradientInner = Color(255, 255, 255, 80);
    app->gradientOuter = Color(0, 0, 0, 80);
    const auto& calls = frame();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, DrawKind::Gradient);
    EXPECT_EQ(calls[0].color, Color(255, 255, 255, 80));
    EXPECT_EQ(calls[0].color2, Color(0, 0, 0, 80));
}

TEST_F(FrameDrawing, PlayerAloneDrawsNoTethersAndOnce) {
    const auto& calls = frame();
    const auto circles = only(calls, DrawKind::Circle);
    ASSERT_EQ(circles.size(), 2u);  // disc and ring
    EXPECT_EQ(circles[0].color, Color(242, 233, 123, 255));
    // The craft's own velocity line, then the four strokes of the cross-hair.
    const auto lines = only(calls, DrawKind::Line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].color, Color(242, 233, 123, 255));
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].color, Color(255, 255, 255, 200));
}

// A gate's tan tether replaces the companion's white one, so a body that is both gets tan alone.
// The sun's blue is added after either: companion and sun give white, then blue.
TEST_F(FrameDrawing, TethersByKindAndOrderEvenWhenCulled) {
    struct Case {
        bool companion, gate, sunMark;
        std::vector<Color> tethers;
    };
    const Color white(244, 244, 244, 100), tan(218, 187, 164, 100), blue(100, 200, 255, 100);
    const Case cases[] = {
        {false, false, false, {}},          {true, false, false, {white}}, {false, true, false, {tan}},
        {true, true, false, {tan}},         {false, false, true, {blue}},  {false, true, true, {tan, blue}},
        {true, false, true, {white, blue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.companion << c.gate << c.sunMark);
        // Drops the body of the previous case and keeps the player at index 0.
        app->bodies.resize(1);
        Body body;
        body.pos = {-3000, 5000, 0};  // far off screen: its own shapes are culled
        body.radius = 10;
        body.companion = c.companion;
        body.gate = c.gate;
        body.sunMark = c.sunMark;
        app->bodies.push_back(body);
        std::vector<Color> tethers;
        for (const auto& call : frame())
            if (isLineBetween(call, -3000, 5000, 512, 384)) tethers.push_back(call.color);
        // Comparing whole vectors checks number, colours and order of the tethers at once.
        EXPECT_EQ(tethers, c.tethers);
    }
}

TEST_F(FrameDrawing, BodiesInListOrderWithTheCraftOnTop) {
    for (int i = 1; i <= 3; ++i) {
        Body body;
        body.pos = {100.0f * i, 100, 0};
        body.radius = 5;
        // The red channel serves as the body's identity when the discs are read back; 242 is the
        // player's.
        body.color = Color(i, i, i);
        body.alpha = 255;
        body.sunMark = i == 2;
        app->bodies.push_back(body);
    }
    const auto& calls = frame();
    std::vector<int> discs;
    for (const auto& call : calls)
        if (call.kind == DrawKind::Circle && call.filled) discs.push_back(call.color.r);
    // The player is first in the list yet its disc comes last.
    EXPECT_EQ(discs, (std::vector<int>{1, 2, 3, 242}));
    // The sun's tether comes right after its own shapes and before the next Body.
    size_t tether = 0, third = 0;
    // Zero means "not found" for both indexes, which works because call 0 is the background
    // gradient. If the third body's circle were missing, third would stay 0 and the last check
    // would fail.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (isLineBetween(calls[i], 200, 100, 512, 384)) tether = i;
        if (calls[i].kind == DrawKind::Circle && calls[i].color.r == 3 && third == 0) third = i;
    }
    EXPECT_GT(tether, 0u);
    EXPECT_LT(tether, third);
}

TEST_F(FrameDrawing, CrossHairAtThePointerWithWidthOneAfterADyingBody) {
    Body dying;
    dying.pos = {300, 300, 0};
    dying.radius = 5;
    dying.dead = true;
    app->bodies.push_back(dying);
    pointerX = 700;
    pointerY = 200;
    const auto& calls = frame();
    // Each stroke runs diagonally from 20 pixels off the pointer to 10 pixels off, leaving the
    // middle open: for (700, 200) the first goes from (680, 180) to (690, 190).
    const float expected[4][4] = {
        {680, 180, 690, 190}, {720, 220, 710, 210}, {680, 220, 690, 210}, {720, 180, 710, 190}};
    std::vector<DrawCall> hair;
    for (const auto& call : calls)
        if (call.kind == DrawKind::Line && call.color == Color(255, 255, 255, 200)) hair.push_back(call);
    ASSERT_EQ(hair.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(isLineBetween(hair[i], expected[i][0], expected[i][1], expected[i][2], expected[i][3]))
            << "stroke " << i;
        EXPECT_FLOAT_EQ(hair[i].lineWidth, 1);
    }
    // The dying marker left width 2 in force for the craft drawn after it.
    EXPECT_FLOAT_EQ(only(calls, DrawKind::Line).front().lineWidth, 2);
}

TEST_F(FrameDrawing, QuoteSlidesInWithItsShadowWhileTheMomentRuns) {
    ASSERT_TRUE(app->quoteFont.load("spartan.ttf", 30));
    app->quote = "time has no time";
    struct Case {
        int countdown;
        bool shown;
    };
    // The text's x is the countdown less 200, so it slides left as the count falls: 500 puts it at
    // 300 and its shadow, 4 pixels right and down, at 304. The quote still shows at 2 and is gone
    // at 1.
    for (const Case c : {Case{500, true}, Case{2, true}, Case{1, false}, Case{0, false}}) {
        app->momentCountdown = c.countdown;
        const auto texts = only(frame(), DrawKind::FontText);
        ASSERT_EQ(texts.size(), c.shown ? 2u : 0u) << "countdown " << c.countdown;
        if (!c.shown) continue;
        EXPECT_EQ(texts[0].text, "time has no time");
        EXPECT_EQ(texts[0].color, Color(0, 0, 0, 200));
        EXPECT_FLOAT_EQ(texts[0].x, static_cast<float>(c.countdown - 196));
        EXPECT_FLOAT_EQ(texts[0].y, 157.6f);
        EXPECT_EQ(texts[1].color, Color(255, 255, 255, 255));
        EXPECT_FLOAT_EQ(texts[1].x, static_cast<float>(c.countdown - 200));
        EXPECT_FLOAT_EQ(texts[1].y, 153.6f);
    }
}

TEST_F(FrameDrawing, MeterBarIsLastAndMeasuredInWholePixelUnits) {
    struct Case {
        int width;
        int threshold;
        float shown;
        float barWidth;
    };
    // One unit of the meter is the window width divided by the threshold, cut to a whole pixel,
    // and the bar is that times the shown value. 1024 / 30 gives 34, so a full meter of 30 is 1020
    // wide, not 1024; 1024 / 7 gives 146. A threshold of 0 must give width 0, and a negative value
    // gives a negative width.
    const Case cases[] = {
        {1024, 30, 1, 34},    {1024, 30, 30, 1020}, {1024, 30, 0, 0}, {1024, 30, -0.1f, -3.4f},
        {1024, 30, 2.5f, 85}, {1280, 30, 1, 42},    {1024, 0, 5, 0},  {1024, 7, 1, 146},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.threshold << " x " << c.shown);
        kit::headless::setWindowSize(c.width, 768);
        app->momentThreshold = c.threshold;
        app->meterShown = c.shown;
        const auto& calls = frame();
        ASSERT_FALSE(calls.empty());
        const DrawCall& bar = calls.back();
        ASSERT_EQ(bar.kind, DrawKind::Box);
        EXPECT_NEAR(bar.width, c.barWidth, 1e-4);
        EXPECT_FLOAT_EQ(bar.height, 38.4f);
        EXPECT_FLOAT_EQ(bar.depth, 10);
        EXPECT_FLOAT_EQ(bar.x, c.width * 0.5f);
        EXPECT_FLOAT_EQ(bar.y, 38.4f);
        EXPECT_FALSE(bar.filled);
        EXPECT_EQ(bar.color, Color(255, 191, 202, 255));
    }
}

TEST_F(FrameDrawing, LeavesFillOff) {
    frame();
    // Draws a probe circle after the frame; its record shows the fill state the frame left behind.
    kit::drawCircle(1, 1, 1);
    EXPECT_FALSE(kit::headless::drawCalls().back().filled);
}

TEST_F(FrameDrawing, FeedDrawsBetweenCrossHairAndQuote) {
    ASSERT_TRUE(app->quoteFont.load("spartan.ttf", 30));
    app->quote = "a quote";
    // Any countdown above 1 keeps the quote on screen.
    app->momentCountdown = 300;
    app->messages.pushMessage("Vela");
    const auto texts = only(frame(), DrawKind::FontText);
    // Each text is drawn twice, so the message takes the first pair and the quote the second.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Vela");
    EXPECT_EQ(texts[1].text, "Vela");
    EXPECT_EQ(texts[2].text, "a quote");
    EXPECT_EQ(texts[3].text, "a quote");
}
