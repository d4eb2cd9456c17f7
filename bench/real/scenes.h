// The scenes the real renderer is measured and compared on: a floor of flat
// colour, the gradient, a frame of many small shapes, and frames of the real
// game built from fixed seeds, from a game idle in its galaxy to the heaviest
// frame the game can show.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace scenes {

// The galaxy's sky, the background a new game sets.
inline const Color kSky(208, 231, 250);

// Nothing drawn: the window cleared to the background and swapped.
inline void floorFrame() {}

// The galaxy's gradient over the cleared window.
inline void gradientFrame() { kit::drawCircularGradient(Color(255, 255, 255, 80), Color(0, 0, 0, 80)); }

// A few hundred small shapes as a busy frame has them: discs with rings,
// velocity lines, birth rings, crosses, names, a gradient underneath.
inline void shapesFrame() {
    kit::drawCircularGradient(Color(230, 240, 255, 80), Color(20, 30, 60, 80));
    for (int i = 0; i < 150; ++i) {
        const float x = 20 + static_cast<float>((i * 97) % 980);
        const float y = 20 + static_cast<float>((i * 61) % 720);
        kit::setColor((i * 40) % 256, (i * 90) % 256, (i * 150) % 256, 200);
        kit::fill();
        kit::drawCircle(x, y, 4 + static_cast<float>(i % 9));
        kit::drawLine(x, y, x + 15, y - 10);
        kit::noFill();
        kit::setColor(255, 255, 255, 255);
        kit::drawCircle(x, y, 4 + static_cast<float>(i % 9));
        if (i % 3 == 0) kit::drawCircle(x, y, 20);
        if (i % 5 == 0) {
            kit::drawLine(x - 8, y - 8, x + 8, y + 8);
            kit::drawLine(x + 8, y - 8, x - 8, y + 8);
        }
        if (i % 6 == 0) {
            kit::setColor(25, 25, 25);
            kit::drawBitmapString("Ssnaahilf", x, y + 25);
        }
    }
    kit::fill();
}

// A game started from a fixed seed, the pointer resting on the craft.
inline std::unique_ptr<ofApp> startedGame(unsigned seed = 2024) {
    resetProcessState();
    kit::srand(seed);
    auto app = std::make_unique<ofApp>();
    app->setup();
    app->mouseMoved(512, 384);
    return app;
}

// World ticks, with a slow tick every fourth one as the two clocks give them,
// the pointer circling the craft at the given distance (0: resting on it).
inline void play(ofApp& app, int ticks, float reach) {
    for (int tick = 0; tick < ticks; ++tick) {
        const float angle = static_cast<float>(tick) * 0.01f;
        app.mouseMoved(512 + static_cast<int>(reach * std::cos(angle)),
                       384 + static_cast<int>(reach * 0.8f * std::sin(angle)));
        if (tick % 4 == 0) app.slowTick();
        app.worldTickStep();
    }
}

// The game left alone in its galaxy once the opening warp is over.
inline std::unique_ptr<ofApp> idleGalaxy() {
    auto app = startedGame();
    play(*app, 300, 0);
    return app;
}

// The galaxy's star of the highest level entered as the craft would enter
// it, then ticks of play: creatures, suns, planets, companions, shots and
// births as play leaves them.
inline std::unique_ptr<ofApp> crowdedSystem(int ticks = 600) {
    auto app = startedGame();
    ofApp& a = *app;
    size_t best = 1;
    for (size_t i = 1; i < a.bodies.size(); ++i) {
        if (a.bodies[i].areaLevel > a.bodies[best].areaLevel) best = i;
    }
    const Body star = a.bodies[best];
    inGalaxy = false;
    a.enterArea(star.seed, star.areaLevel);
    play(a, ticks, 300);
    return app;
}

// The heaviest frame: a started game whose Bodies are replaced by 200 of
// every kind, all on screen, with the warp running, a message and a moment's
// quote.
inline std::unique_ptr<ofApp> heavyFrame() {
    auto app = startedGame();
    ofApp& a = *app;
    std::vector<Body> stars;
    for (size_t i = 1; i < a.bodies.size() && stars.size() < 30; ++i) {
        if (a.bodies[i].team == kTeamStar) stars.push_back(a.bodies[i]);
    }
    a.bodies.resize(1);
    auto onScreen = [](Body body) {
        body.pos = {kit::random(30, 994), kit::random(30, 738), 0};
        body.vel = {kit::random(-2, 2), kit::random(-2, 2), 0};
        return body;
    };
    for (size_t i = 0; i < stars.size(); ++i) {
        stars[i].explored = i % 3 == 0;
        stars[i].pulse = static_cast<int32_t>(i * 15);
        a.bodies.push_back(onScreen(stars[i]));
    }
    auto generated = [](int32_t kind) {
        Body body;
        body.generate(kind, 2.0f);
        return body;
    };
    for (int i = 0; i < 80; ++i) a.bodies.push_back(onScreen(generated(kKindCreature)));
    for (int i = 0; i < 20; ++i) {
        Body planet = onScreen(generated(kKindPlanet));
        planet.explored = i % 2 == 0;
        a.bodies.push_back(planet);
    }
    for (int i = 0; i < 10; ++i) {
        Body sun = onScreen(generated(kKindStar));
        sun.sunMark = true;
        sun.pulse = i * 40;
        a.bodies.push_back(sun);
    }
    const float headings[] = {90, 180, 270, 360};
    for (int i = 0; i < 15; ++i) {
        Body companion = onScreen(generated(kKindCreature));
        companion.companion = true;
        companion.fireMode = headings[i % 4];
        a.bodies.push_back(companion);
    }
    for (int i = 0; i < 20; ++i) {
        Body dying = onScreen(generated(kKindCreature));
        dying.dead = true;
        dying.fade = 20 + i * 4;
        dying.explodes = i % 2 == 0;
        a.bodies.push_back(dying);
    }
    for (int i = 0; i < 25; ++i) {
        Body shot = onScreen(generated(kKindCreature));
        shot.size = 0;
        shot.radius = 1;
        a.bodies.push_back(shot);
    }
    a.warpCountdown = 60;
    a.messages.pushMessage("Lnilreifi");
    a.momentCountdown = 300;
    a.quote = a.quotes.empty() ? std::string("a moment") : a.quotes[0];
    return app;
}

}  // namespace scenes
