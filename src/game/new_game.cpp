// A new game: a fresh galaxy seed, the quote font and cue players, 100 stars
// and 100 motes, Body 0 turned into the craft, and the galaxy entered.
#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace {
constexpr int kStartBodies = 100;
constexpr int kMoteCount = 100;
constexpr int32_t kWarpTicks = 120;
constexpr int32_t kGraceTicks = 100;
const Color kPlayerColor{242, 233, 123, 255};
}  // namespace

void ofApp::newGame() {
    momentMeter = 0;
    momentThreshold = 30;
    pointerX = 100;
    pointerY = 100;
    maxBodies = 200;
    galaxySeed = static_cast<int32_t>(kit::random(0.0f, 9999999.0f));

    quoteFont.load("spartan.ttf", static_cast<int>(kit::windowHeight() * 0.04), true, false, false, 0.3f, 0);
    mainVolume = 1.0f;
    drumVolume = 0.1f;
    setupCuePlayers();
    warpTicks = kWarpTicks;
    warpCountdown = kWarpTicks;

    // Everything drawn from here on follows from the galaxy seed.
    kit::srand(static_cast<unsigned>(galaxySeed));
    playerColor = kPlayerColor;
    bodies.clear();
    motes.clear();
    bodies.resize(kStartBodies);
    for (Body& body : bodies) body.generate(kKindStar, 0.0f);
    motes.resize(kMoteCount);
    for (Mote& mote : motes) mote.scatter();
    inGalaxy = true;
    setupPlayer();
    enterArea(-1, 1.0f);

    kit::background(0, 0, 0, 255, false);
    kit::clear(30, 30, 45, 255);
    // The frames that follow start from the galaxy's sky.
    kit::background(208, 231, 250, 255, true);
    gradientOuter = Color{0, 0, 0, 80};
    gradientInner = Color{255, 255, 255, 80};
    contactGraceTicks = kGraceTicks;
    contactGrace = kGraceTicks;
    worldStep();
    extendExploredStars();
}

// Body 0, generated as a star, becomes the craft; what is not named here
// keeps the star's values.
void ofApp::setupPlayer() {
    Body& craft = bodies[0];
    craft.team = kTeamPlayer;
    craft.life = -1;
    craft.maxSpeed = 4.0f;
    craft.moveMode = kMoveSeek;
    craft.shotSpeed = 2.1f;
    craft.shotLife = 120.0f;
    craft.shotTimer = -1.0f;
    craft.fireMode = 0.0f;
    craft.shotSize = 1.0f;
    craft.pos = Vec3{static_cast<float>(kit::windowWidth()) * 0.5f,
                     static_cast<float>(kit::windowHeight()) * 0.5f, 0.0f};
    craft.size = 20;
    craft.radius = 40;
    craft.color = playerColor;
    craft.isPlayer = true;
    craft.damage = 4;
    craft.alpha = 255;
    craft.birthPeriod = static_cast<int32_t>(kit::random(20.0f, 50.0f));
    craft.birthTimer = craft.birthPeriod;
    craft.canBirth = true;
}

// One cleared bit per Body now in the list; bits already set stay set.
void ofApp::extendExploredStars() { exploredStars.insert(exploredStars.end(), bodies.size(), false); }
