#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/headless.h"
#include "world/body.h"

namespace {
using kit::headless::DrawCall;
using kit::headless::DrawKind;

// Draws one Body on a fresh 1024 by 768 recorder and returns what it drew.
std::vector<DrawCall> drawn(const Body& body, int width = 1024, int height = 768) {
    kit::headless::reset(width, height);
    body.drawBody();
    return kit::headless::drawCalls();
}

std::vector<DrawCall> only(const std::vector<DrawCall>& calls, DrawKind kind) {
    std::vector<DrawCall> out;
    for (const auto& call : calls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

// A plain creature in the middle of the window with nothing special about it.
Body creature() {
    Body body;
    body.pos = {400, 300, 0};
    body.radius = 10;
    body.color = Color(10, 20, 30, 255);
    body.alpha = 120;
    body.team = 12;
    body.birthTimer = -1;
    body.moveMode = kMoveDrift;
    return body;
}
}  // namespace

TEST(BodyDrawing, CullsAtFiveRadiiOutsideTheWindowExclusive) {
    struct Case {
        float x, y;
        bool drawn;
    };
    // Radius 10: the margin is 50 pixels on every side of 1024 by 768.
    const Case cases[] = {
        {-50, 300, false},    {-49, 300, true},          {1074, 300, false},    {1073, 300, true},
        {400, -50, false},    {400, -49, true},          {400, 818, false},     {400, 817, true},
        {-49.99f, 300, true}, {1073.99f, 817.99f, true}, {-5000, -5000, false},
    };
    for (const auto& c : cases) {
        Body body = creature();
        body.pos = {c.x, c.y, 0};
        EXPECT_EQ(!drawn(body).empty(), c.drawn) << "x " << c.x << " y " << c.y;
    }
}

TEST(BodyDrawing, CulledDyingBodyLeavesTheDrawingStateAlone) {
    Body body = creature();
    body.pos = {-2000, 300, 0};
    body.dead = true;
    body.companion = true;
    kit::headless::reset();
    kit::noFill();
    body.drawBody();
    kit::drawLine(0, 0, 1, 1);
    kit::drawCircle(5, 5, 5);
    const auto& calls = kit::headless::drawCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[0].lineWidth, 1.0f);
    EXPECT_FALSE(calls[1].filled);
}

TEST(BodyDrawing, DiscInBodyColourThenWhiteRing) {
    const auto calls = drawn(creature());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, DrawKind::Circle);
    EXPECT_TRUE(calls[0].filled);
    EXPECT_FLOAT_EQ(calls[0].radius, 10);
    EXPECT_EQ(calls[0].color, Color(10, 20, 30, 120));
    EXPECT_EQ(calls[1].kind, DrawKind::Circle);
    EXPECT_FALSE(calls[1].filled);
    EXPECT_FLOAT_EQ(calls[1].radius, 10);
    EXPECT_EQ(calls[1].color, Color(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(calls[1].x, 400);
    EXPECT_FLOAT_EQ(calls[1].y, 300);
}

TEST(BodyDrawing, TinyRadiiGetADiscOfRadiusTwoAroundTheirOwnRing) {
    for (const int radius : {0, 1}) {
        Body body = creature();
        body.radius = radius;
        const auto circles = only(drawn(body), DrawKind::Circle);
        ASSERT_EQ(circles.size(), 3u) << "radius " << radius;
        EXPECT_TRUE(circles[0].filled);
        EXPECT_FLOAT_EQ(circles[0].radius, static_cast<float>(radius));
        EXPECT_TRUE(circles[1].filled);
        EXPECT_FLOAT_EQ(circles[1].radius, 2);
        EXPECT_EQ(circles[1].color, Color(10, 20, 30, 120));
        EXPECT_FALSE(circles[2].filled);
        EXPECT_FLOAT_EQ(circles[2].radius, static_cast<float>(radius));
        EXPECT_EQ(circles[2].color, Color(255, 255, 255, 255));
    }
    Body two = creature();
    two.radius = 2;
    EXPECT_EQ(only(drawn(two), DrawKind::Circle).size(), 2u);
}

TEST(BodyDrawing, VelocityLinesFollowBirthTimerMoveModeAndPlayer) {
    struct Case {
        int birthTimer;
        int moveMode;
        bool isPlayer;
        std::vector<float> factors;  // expected lines, in order
    };
    const Case cases[] = {
        {-1, kMoveDrift, false, {}},      {-1, kMoveSeek, false, {}},    {5, kMoveDrift, false, {15}},
        {5, kMoveFollow, false, {15}},    {0, kMoveBounce, false, {15}}, {5, kMoveSeek, false, {1}},
        {5, kMoveSeek, true, {20}},       {-1, kMoveSeek, true, {20}},   {-1, kMoveDrift, true, {20}},
        {5, kMoveFollow, true, {15, 20}},
    };
    for (const auto& c : cases) {
        Body body = creature();
        body.vel = {1.5f, -2, 0.5f};
        body.birthTimer = c.birthTimer;
        body.moveMode = c.moveMode;
        body.isPlayer = c.isPlayer;
        const auto lines = only(drawn(body), DrawKind::Line);
        ASSERT_EQ(lines.size(), c.factors.size()) << "timer " << c.birthTimer << " mode " << c.moveMode;
        for (size_t i = 0; i < lines.size(); ++i) {
            const float k = c.factors[i];
            EXPECT_FLOAT_EQ(lines[i].x, 400);
            EXPECT_FLOAT_EQ(lines[i].y, 300);
            EXPECT_FLOAT_EQ(lines[i].x2, 400 + 1.5f * k);
            EXPECT_FLOAT_EQ(lines[i].y2, 300 - 2 * k);
            EXPECT_FLOAT_EQ(lines[i].z2, 0.5f * k);
            EXPECT_EQ(lines[i].color, Color(10, 20, 30, 120));
        }
    }
}

TEST(BodyDrawing, VelocityLinesLieBetweenDiscAndRing) {
    Body body = creature();
    body.isPlayer = true;
    body.vel = {1, 1, 0};
    const auto calls = drawn(body);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawKind::Circle);
    EXPECT_EQ(calls[1].kind, DrawKind::Line);
    EXPECT_EQ(calls[2].kind, DrawKind::Circle);
    EXPECT_FALSE(calls[2].filled);
}

TEST(BodyDrawing, BirthRingShrinksWithTheTimerAndNeedsCanBirth) {
    struct Case {
        int birthTimer;
        bool canBirth;
        float ringRadius;  // 0: no ring
    };
    const Case cases[] = {{40, true, 20}, {1, true, 0.5f}, {0, true, 0}, {-1, true, 0}, {40, false, 0}};
    for (const auto& c : cases) {
        Body body = creature();
        body.moveMode = kMoveSeek;
        body.birthTimer = c.birthTimer;
        body.canBirth = c.canBirth;
        const auto circles = only(drawn(body), DrawKind::Circle);
        ASSERT_EQ(circles.size(), c.ringRadius > 0 ? 3u : 2u) << "timer " << c.birthTimer;
        if (c.ringRadius > 0) {
            EXPECT_FALSE(circles[2].filled);
            EXPECT_FLOAT_EQ(circles[2].radius, c.ringRadius);
            EXPECT_EQ(circles[2].color, Color(10, 20, 30, 120));
        }
    }
}

TEST(BodyDrawing, CrossesPulseWithTheirFixedArmAtTwoRadii) {
    struct Case {
        bool sunMark;
        int pulse;
        float k;  // the pulsing half-size
    };
    // Radius 10: k grows from 0 at pulse 0 to 10 radii at 500.
    const Case cases[] = {{true, 0, 0}, {true, 250, 50}, {true, 500, 100}, {false, 0, 0}, {false, 500, 100}};
    for (const auto& c : cases) {
        Body body = creature();
        body.sunMark = c.sunMark;
        body.gate = !c.sunMark;
        body.pulse = c.pulse;
        const auto lines = only(drawn(body), DrawKind::Line);
        ASSERT_EQ(lines.size(), 4u);
        const float x = 400, y = 300;
        const float xHalf = c.sunMark ? c.k : 20;
        const float plusHalf = c.sunMark ? 20 : c.k;
        const float expected[4][4] = {
            {x - xHalf, y - xHalf, x + xHalf, y + xHalf},
            {x + xHalf, y - xHalf, x - xHalf, y + xHalf},
            {x, y - plusHalf, x, y + plusHalf},
            {x + plusHalf, y, x - plusHalf, y},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message()
                         << (c.sunMark ? "sun" : "gate") << " pulse " << c.pulse << " line " << i);
            EXPECT_NEAR(lines[i].x, expected[i][0], 1e-3);
            EXPECT_NEAR(lines[i].y, expected[i][1], 1e-3);
            EXPECT_NEAR(lines[i].x2, expected[i][2], 1e-3);
            EXPECT_NEAR(lines[i].y2, expected[i][3], 1e-3);
            EXPECT_EQ(lines[i].color, Color(10, 20, 30, 120));
        }
    }
}

TEST(BodyDrawing, StarShowsItsNameHaloAndExplored) {
    Body star = creature();
    star.team = kTeamStar;
    star.name = "Vela";
    star.areaLevel = 3;
    star.explored = true;
    const auto calls = drawn(star);
    const auto texts = only(calls, DrawKind::BitmapText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Vela");
    EXPECT_FLOAT_EQ(texts[0].x, 400);
    EXPECT_FLOAT_EQ(texts[0].y, 325);
    EXPECT_EQ(texts[0].color, Color(25, 25, 25, 255));
    EXPECT_EQ(texts[1].text, "EXPLORED");
    EXPECT_FLOAT_EQ(texts[1].x, 400);
    EXPECT_FLOAT_EQ(texts[1].y, 375);
    EXPECT_EQ(texts[1].color, Color(10, 20, 30, 100));
    const auto circles = only(calls, DrawKind::Circle);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_FLOAT_EQ(circles[2].radius, 15);  // 10 * 3 * 0.5
    EXPECT_TRUE(circles[2].filled);
    EXPECT_EQ(circles[2].color, Color(10, 20, 30, 100));

    star.explored = false;
    EXPECT_EQ(only(drawn(star), DrawKind::BitmapText).size(), 1u);
}

TEST(BodyDrawing, StarHaloIsARingWhileTheBirthRingLeftFillOff) {
    Body star = creature();
    star.team = kTeamStar;
    star.birthTimer = 10;
    const auto circles = only(drawn(star), DrawKind::Circle);
    ASSERT_EQ(circles.size(), 4u);
    EXPECT_FLOAT_EQ(circles[3].radius, 5);
    EXPECT_FALSE(circles[3].filled);
}

TEST(BodyDrawing, PlanetIsAWireSphereWithANameShiftedByItsBytes) {
    Body planet = creature();
    planet.team = kTeamPlanet;
    planet.name = "Zoë";  // four bytes
    planet.explored = true;
    const auto calls = drawn(planet);
    EXPECT_TRUE(only(calls, DrawKind::Circle).empty());
    const auto spheres = only(calls, DrawKind::Sphere);
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_FALSE(spheres[0].filled);
    EXPECT_EQ(spheres[0].sphereResolution, 4);
    EXPECT_FLOAT_EQ(spheres[0].radius, 10);
    EXPECT_EQ(spheres[0].color, Color(10, 20, 30, 200));
    const auto texts = only(calls, DrawKind::BitmapText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Zoë");
    EXPECT_FLOAT_EQ(texts[0].x, 396);
    EXPECT_FLOAT_EQ(texts[0].y, 300);
    EXPECT_EQ(texts[0].color, Color(255, 255, 255, 255));
    EXPECT_EQ(texts[1].text, "nee");
    EXPECT_FLOAT_EQ(texts[1].x, 396);
    EXPECT_FLOAT_EQ(texts[1].y, 375);

    planet.explored = false;
    EXPECT_EQ(only(drawn(planet), DrawKind::BitmapText).size(), 1u);
}

TEST(BodyDrawing, CompanionCubeAndHeadingLineByFireMode) {
    struct Case {
        float fireMode;
        float dx, dy;  // end of the heading line from the centre; 0, 0: none
    };
    // trunc(768 * 0.07) = 53
    const Case cases[] = {{360, 0, -53}, {90, 53, 0}, {180, 0, 53}, {270, -53, 0}, {0, 0, 0},
                          {1, 0, 0},     {2, 0, 0},   {3, 0, 0},    {6000, 0, 0},  {90.5f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fire mode " << c.fireMode);
        Body body = creature();
        body.companion = true;
        body.fireMode = c.fireMode;
        const auto calls = drawn(body);
        const auto boxes = only(calls, DrawKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].filled);
        EXPECT_FLOAT_EQ(boxes[0].radius, 20);
        EXPECT_FLOAT_EQ(boxes[0].width, 20);
        EXPECT_EQ(boxes[0].color, Color(10, 20, 30, 120));
        const auto lines = only(calls, DrawKind::Line);
        const bool heading = c.dx != 0 || c.dy != 0;
        ASSERT_EQ(lines.size(), heading ? 1u : 0u);
        if (heading) {
            EXPECT_FLOAT_EQ(lines[0].x, 400);
            EXPECT_FLOAT_EQ(lines[0].y, 300);
            EXPECT_FLOAT_EQ(lines[0].x2, 400 + c.dx);
            EXPECT_FLOAT_EQ(lines[0].y2, 300 + c.dy);
            EXPECT_EQ(lines[0].color, Color(175, 223, 230, 120));
            EXPECT_TRUE(lines[0].filled);
        }
    }
}

TEST(BodyDrawing, HeadingLineLengthFollowsTheWindowHeight) {
    Body body = creature();
    body.companion = true;
    body.fireMode = 90;
    const auto lines = only(drawn(body, 1024, 700), DrawKind::Line);  // 700 * 0.07 = 49.000...
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].x2 - lines[0].x, 49);
}

TEST(BodyDrawing, DyingMarkerLeavesLineWidthTwo) {
    Body body = creature();
    body.dead = true;
    body.fade = 0;
    kit::headless::reset();
    body.drawBody();
    kit::drawLine(0, 0, 10, 10);
    const auto& calls = kit::headless::drawCalls();
    const auto circles = only(calls, DrawKind::Circle);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_FLOAT_EQ(circles[2].radius, 8);
    EXPECT_TRUE(circles[2].filled);
    const auto lines = only(calls, DrawKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 2; ++i) {  // fade 0: both strokes have no length
        EXPECT_FLOAT_EQ(lines[i].x, lines[i].x2);
        EXPECT_FLOAT_EQ(lines[i].y, lines[i].y2);
        EXPECT_FLOAT_EQ(lines[i].lineWidth, 2);
    }
    EXPECT_FLOAT_EQ(lines[2].lineWidth, 2);
}

TEST(BodyDrawing, DyingMarkerShrinksWithFadeAndExplodersAddBlastRings) {
    Body body = creature();
    body.dead = true;
    body.fade = 3;
    body.explodes = true;
    kit::headless::reset();
    body.drawBody();
    kit::drawCircle(0, 0, 1);
    const auto& calls = kit::headless::drawCalls();
    const auto lines = only(calls, DrawKind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x, 388);
    EXPECT_FLOAT_EQ(lines[0].x2, 412);
    EXPECT_FLOAT_EQ(lines[1].y, 297);
    EXPECT_FLOAT_EQ(lines[1].y2, 303);
    const auto circles = only(calls, DrawKind::Circle);
    ASSERT_EQ(circles.size(), 8u);  // disc, ring, marker, four blast rings, the probe
    const float rings[] = {30, 15, 6, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(circles[3 + i].radius, rings[i]);
        EXPECT_FALSE(circles[3 + i].filled);
    }
    EXPECT_TRUE(circles[7].filled);
}
