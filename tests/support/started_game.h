// A game started as the kit starts it: fresh process state, the random
// sequence seeded, the application built and its set-up handler run.
#pragma once

#include <memory>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

inline std::unique_ptr<ofApp> startGame(unsigned startSeed, int width = 1024, int height = 768) {
    kit::headless::reset(width, height);
    resetProcessState();
    kit::srand(startSeed);
    auto app = std::make_unique<ofApp>();
    kit::headless::runSetup(*app);
    return app;
}
