/*
 * Drives the game through its input handlers and single world steps, then reads the result from
 * the app's public state and from process-wide globals such as pointerX, mainVolume and
 * galaxySeed. bodies[0] is the player's craft, placed at (512, 384), and the tests append further
 * Bodies behind it. Keys act at once, while the pointer acts through worldStep: it steers the
 * craft, whose negated velocity becomes the shift for the other Bodies and the motes, and
 * galaxyOffset adds that velocity up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "support/started_game.h"
#include "support/world_app.h"

TEST(Control, MouseMoveSetsThePointerOnly) {
    auto app = makeWorldApp();
    app->mouseMoved(321, 123);
    EXPECT_EQ(pointerX, 321);
    EXPECT_EQ(pointerY, 123);
    EXPECT_EQ(app->bodies[0].pos, (Vec3{512, 384, 0}));
}

TEST(Control, FullScreenOnLowerCaseFOnlyAndBackOnG) {
    auto app = makeWorldApp();
    app->keyReleased('F');  // shift held: code 70
    EXPECT_FALSE(kit::headless::isFullscreen());
    app->keyReleased('f');
    EXPECT_TRUE(kit::headless::isFullscreen());
    // Full screen is on at this point, so an upper-case G taken for the lower-case one would show.
    app->keyReleased('G');
    EXPECT_TRUE(kit::headless::isFullscreen());
    app->keyReleased('g');
    EXPECT_FALSE(kit::headless::isFullscreen());
}

TEST(Control, OtherKeysAndUpperCaseLettersChangeNothing) {
    auto app = makeWorldApp();
    app->bodies.push_back(testCreature({700, 500, 0}));
    // Both volumes start above 0, because the l key sets them to 0 and a wrong match would
    // otherwise go unseen.
    mainVolume = 1.0f;
    drumVolume = 0.1f;
    const int keys[] = {'F', 'G', 'K', 'L', ' ' + 1, 'a', 'z', '1', 13, 27, 256, -1};
    for (int key : keys) {
        app->keyReleased(key);
        EXPECT_FALSE(kit::headless::isFullscreen()) << key;
        EXPECT_EQ(app->bodies[1].pos, (Vec3{700, 500, 0})) << key;
        EXPECT_TRUE(app->bodies[1].canBirth) << key;
        EXPECT_EQ(mainVolume, 1.0f) << key;
        EXPECT_EQ(drumVolume, 0.1f) << key;
        EXPECT_EQ(app->bodies.size(), 2u) << key;
    }
}

TEST(Control, KLinesUpCreaturesByListPositionAndStopsTheirBirths) {
    auto app = makeWorldApp();
    app->bodies.push_back(testCreature({700, 500, 0}, 12));
    Body star = testCreature({50, 60, 0}, kTeamStar);
    app->bodies.push_back(star);
    app->bodies.push_back(testCreature({-900, 2000, 0}, 19));
    Body ally = testCreature({10, 20, 0}, kTeamPlayer);
    app->bodies.push_back(ally);
    app->bodies.push_back(testCreature({5, 5, 0}, kTeamNone));

    app->keyReleased('k');
    // x is 200 plus the index in bodies, not a count of the creatures moved: index 1 gives 201 and
    // index 3 gives 203, while the star at index 2 leaves 202 empty.
    EXPECT_EQ(app->bodies[1].pos, (Vec3{201, 100, 0}));
    EXPECT_FALSE(app->bodies[1].canBirth);
    EXPECT_EQ(app->bodies[3].pos, (Vec3{203, 100, 0}));
    EXPECT_FALSE(app->bodies[3].canBirth);
    // Stars, the player's side and unassigned Bodies stay where they are.
    EXPECT_EQ(app->bodies[0].pos, (Vec3{512, 384, 0}));
    EXPECT_EQ(app->bodies[2].pos, (Vec3{50, 60, 0}));
    EXPECT_TRUE(app->bodies[2].canBirth);
    EXPECT_EQ(app->bodies[4].pos, (Vec3{10, 20, 0}));
    EXPECT_EQ(app->bodies[5].pos, (Vec3{5, 5, 0}));
}

TEST(Control, LSilencesLaterStemsUntilANewGame) {
    auto app = startGame(5);
    app->keyReleased('l');
    EXPECT_EQ(mainVolume, 0.0f);
    EXPECT_EQ(drumVolume, 0.0f);
    // Size 0 makes the craft dead, which the space bar needs before it starts a new game; that
    // start puts both volumes back.
    app->bodies[0].size = 0;
    app->keyReleased(' ');
    EXPECT_EQ(mainVolume, 1.0f);
    EXPECT_EQ(drumVolume, 0.1f);
}

TEST(Control, SpaceRestartsOnlyADeadCraft) {
    auto app = startGame(11);
    // A new game changes the seed, so comparing seeds tells whether a restart took place.
    const int32_t seedBefore = galaxySeed;
    app->bodies[0].size = 1;  // alive, barely
    app->keyReleased(' ');
    EXPECT_EQ(galaxySeed, seedBefore);
    EXPECT_EQ(app->bodies[0].size, 1);

    app->bodies[0].size = 0;
    app->keyReleased(' ');
    EXPECT_NE(galaxySeed, seedBefore);
    EXPECT_EQ(app->bodies[0].size, 20);
}

TEST(Camera, ShiftIsMinusTheCraftsVelocity) {
    auto app = makeWorldApp();
    app->bodies[0].vel = {1.5f, -2.25f, 7.0f};
    app->computeCameraShift();
    EXPECT_EQ(app->cameraShift.x, -1.5f);
    EXPECT_EQ(app->cameraShift.y, 2.25f);
}

TEST(Camera, PointerOnTheCraftLeavesTheWorldStill) {
    auto app = makeWorldApp();
    app->bodies.push_back(testCreature({700, 500, 0}));
    app->motes.resize(1);
    app->motes[0].pos = {100, 100, 0};
    app->mouseMoved(512, 384);
    for (int tick = 0; tick < 5; ++tick) app->worldStep();
    EXPECT_EQ(app->bodies[0].vel, (Vec3{0, 0, 0}));
    EXPECT_EQ(app->bodies[0].pos, (Vec3{512, 384, 0}));
    EXPECT_EQ(app->motes[0].pos, (Vec3{100, 100, 0}));
    EXPECT_EQ(app->galaxyOffset.x, 0.0f);
    EXPECT_EQ(app->galaxyOffset.y, 0.0f);
}

TEST(Camera, PointerFarRightScrollsTheWorldLeftAtFullSpeed) {
    auto app = makeWorldApp();
    Body rock = testCreature({700, 500, 0}, kTeamPlanet);
    // With no speed of its own, the planet changes its x by the camera shift alone.
    rock.maxSpeed = 0;
    app->bodies.push_back(rock);
    app->motes.resize(1);
    app->motes[0].pos = {300, 300, 0};
    // A mote takes its depth as a share of the shift: 0.5 of -4 is the -2 expected below.
    app->motes[0].depth = 0.5f;
    app->mouseMoved(712, 384);
    const Vec3 centre{512, 384, 0};
    float lastX = app->bodies[1].pos.x;
    float lastMoteX = app->motes[0].pos.x;
    for (int tick = 0; tick < 10; ++tick) {
        app->worldStep();
        // Keeps the pointer 200 pixels to the right of the craft, so the steering is the same on
        // each step.
        app->bodies[0].pos = centre;  // the frame loop pins the craft after each step
        const float step = app->bodies[1].pos.x - lastX;
        const float moteStep = app->motes[0].pos.x - lastMoteX;
        lastX = app->bodies[1].pos.x;
        lastMoteX = app->motes[0].pos.x;
        if (tick == 0) {
            EXPECT_EQ(step, 0.0f) << "the first step has no velocity to negate yet";
            continue;
        }
        EXPECT_FLOAT_EQ(step, -4.0f) << "tick " << tick;
        EXPECT_FLOAT_EQ(moteStep, -2.0f) << "tick " << tick;
        EXPECT_EQ(app->bodies[1].pos.y, 500.0f);
    }
    // Nine of the ten steps count, 9 * 4 = 36, since the first starts from zero velocity. The sign
    // is opposite to the scroll of the Bodies.
    EXPECT_FLOAT_EQ(app->galaxyOffset.x, 36.0f);
}

TEST(Camera, GalaxyOffsetAddsUpOnlyInTheGalaxy) {
    auto app = makeWorldApp();
    app->bodies[0].vel = {3, -1, 0};
    app->bodies[0].moveMode = kMoveDrift;
    inGalaxy = false;
    app->worldStep();
    EXPECT_EQ(app->galaxyOffset.x, 0.0f);
    inGalaxy = true;
    // Set again so that the second step starts from the same velocity whatever the first one did
    // to it.
    app->bodies[0].vel = {3, -1, 0};
    app->worldStep();
    EXPECT_EQ(app->galaxyOffset.x, 3.0f);
    EXPECT_EQ(app->galaxyOffset.y, -1.0f);
    // The shift reads zero once the step is over, although the offset has just gained 3 and -1.
    EXPECT_EQ(app->cameraShift.x, 0.0f);
    EXPECT_EQ(app->cameraShift.y, 0.0f);
}
