// The real renderer's cost per frame, in a window under Xvfb: a frame of many
// small shapes and the game's own frame (200 Bodies of every kind, 100 motes,
// a warp, the feed and a quote), each sent in runs and one call per primitive.
// Timed (second argument 0): clearing, drawing and sending the frame (the
// draw handler and the sending of its last run), CPU of the drawing thread,
// the swap left out; (1): the whole frame with the swap, CPU of every thread,
// the software rasteriser's included. First argument: 1 batched, 0 one draw
// call per primitive, 2 batched with the OpenGL draw calls left out, which
// shows the kit's and the game's own share of the drawing thread's time.
// Counters: per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "shell/globals.h"
#include "shell/ofApp.h"

namespace {

bool windowOpen() {
    static const bool open = kit::openWindow(1024, 768, kit::WindowMode::Windowed, "renderer bench");
    return open;
}

// A few hundred small shapes as a busy frame has them: discs with rings,
// velocity lines, birth rings, crosses, names, a gradient underneath.
void shapesFrame() {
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

// The game's frame: a started game whose Bodies are replaced by 200 of every
// kind, all on screen, with the warp running, a message and a moment's quote.
std::unique_ptr<ofApp> gameFrame() {
    resetProcessState();
    kit::srand(2024);
    auto app = std::make_unique<ofApp>();
    app->setup();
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

template <class Draw>
void measure(benchmark::State& state, Draw&& draw) {
    if (!windowOpen()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    const bool batched = state.range(0) != 0;
    const bool withoutDrawCalls = state.range(0) == 2;
    const bool wholeFrame = state.range(1) == 1;
    kit::real::setOneCallPerPrimitive(!batched);
    kit::real::leaveOutDrawCalls(withoutDrawCalls);
    for (auto _ : state) {
        kit::real::beginFrame();
        draw();
        kit::real::endFrame();
        if (wholeFrame) {
            kit::real::presentFrame();
        } else {
            state.PauseTiming();
            kit::real::presentFrame();
            state.ResumeTiming();
        }
    }
    kit::real::setOneCallPerPrimitive(false);
    kit::real::leaveOutDrawCalls(false);
    const kit::real::FrameStats stats = kit::real::frameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["primitives"] = stats.primitives;
    state.counters["vertices"] = stats.vertices;
    state.counters["triangles"] = stats.indices / 3;
    state.counters["prims_per_call"] = stats.drawCalls > 0 ? double(stats.primitives) / stats.drawCalls : 0;
    state.SetLabel(std::string(withoutDrawCalls ? "batched, draw calls left out"
                               : batched        ? "batched"
                                                : "one call per primitive") +
                   (wholeFrame ? ", whole frame, all threads" : ", drawing thread"));
}

void BM_ShapesFrame(benchmark::State& state) { measure(state, shapesFrame); }
BENCHMARK(BM_ShapesFrame)->Args({1, 0})->Args({0, 0})->Args({2, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapesFrame)->Args({1, 1})->Args({0, 1})->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_GameFrame(benchmark::State& state) {
    if (!windowOpen()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    static std::unique_ptr<ofApp> app = gameFrame();
    measure(state, [] { app->draw(); });
}
BENCHMARK(BM_GameFrame)->Args({1, 0})->Args({0, 0})->Args({2, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrame)->Args({1, 1})->Args({0, 1})->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
