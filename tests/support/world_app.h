// A headless application with a hand-made world: Body 0 is the craft at the
// window centre, everything else is added by the test.
#pragma once

#include <memory>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

inline Body testCraft() {
    Body craft;
    craft.isPlayer = true;
    craft.team = kTeamPlayer;
    craft.life = -1;
    craft.size = 20;
    craft.radius = 40;
    craft.damage = 4;
    craft.maxSpeed = 4;
    craft.moveMode = kMoveSeek;
    craft.pos = {512, 384, 0};
    return craft;
}

// A creature of tribe 12 that lives on and does nothing by itself.
inline Body testCreature(Vec3 pos, int32_t team = 12) {
    Body body;
    body.team = team;
    body.life = -1;
    body.pos = pos;
    body.size = 5;
    body.radius = 13;
    body.damage = 2;
    return body;
}

inline std::unique_ptr<ofApp> makeWorldApp() {
    kit::headless::reset(1024, 768);
    resetProcessState();
    auto app = std::make_unique<ofApp>();
    app->bodies.push_back(testCraft());
    return app;
}
