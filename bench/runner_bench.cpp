// The headless runner's pace in simulated seconds per wall second, a whole
// Area entry (its Bodies and its stems from disk), and a frame's draw on the
// headless recorder.
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <streambuf>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "sim/sim_run.h"
#include "support/started_game.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// Output that goes nowhere, so the summary's cost stays in but no I/O does.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A started game whose frames are not recorded, as the runner plays it.
std::unique_ptr<ofApp> startedGame(unsigned seed) {
    auto app = startGame(seed);
    kit::headless::setRecording(false);
    kit::headless::setEchoLog(false);
    return app;
}

// The whole program's work for one simulated minute with the wandering
// pointer: set-up, 3,600 frames, the closing summary.
void BM_RunnerWholeMinute(benchmark::State& state) {
    SimOptions options;
    options.seed = 2;
    options.frames = 3600;
    options.wander = true;
    options.wanderSeed = 2;
    NullBuffer nowhere;
    std::ostream out(&nowhere);
    for (auto _ : state) benchmark::DoNotOptimize(runSim(options, {}, out));
    state.counters["simulated_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerWholeMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

// Steady play in a star system whose creatures have reached their share of
// the cap (0.7 of 200), the wandering pointer steering: one simulated second
// an iteration.
void BM_RunnerAtTheCap(benchmark::State& state) {
    auto app = startedGame(2);
    WanderPath pointer(2, 1024, 768);
    int64_t frame = 0;
    auto step = [&] {
        ++frame;
        const PointerMove move = pointer.next(frame);
        app->mouseMoved(move.x, move.y);
        kit::headless::runFrames(*app, 1, kFrameMs);
        kit::headless::clearRecords();
        kit::headless::clearSoundEvents();
    };
    // Seed 2 with this path is in a star system at the cap from frame 300 to 900.
    while (frame < 600) step();
    double bodies = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) step();
        bodies += static_cast<double>(app->bodies.size());
        if (frame > 900) {
            state.PauseTiming();
            app = startedGame(2);
            pointer = WanderPath(2, 1024, 768);
            frame = 0;
            while (frame < 600) step();
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = bodies / static_cast<double>(state.iterations());
    state.counters["simulated_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerAtTheCap)->Unit(benchmark::kMillisecond)->UseRealTime();

// A star system entered from the galaxy, level 1 to 10: its creatures,
// suns, companions and planets, and its four stems loaded from disk.
void BM_AreaEntryStarSystem(benchmark::State& state) {
    auto app = startedGame(7);
    const float level = static_cast<float>(state.range(0));
    int32_t seed = 1000;
    for (auto _ : state) {
        app->enterArea(seed++, level);
        benchmark::DoNotOptimize(app->bodies.data());
        state.PauseTiming();
        kit::headless::clearSoundEvents();
        kit::headless::clearRecords();
        state.ResumeTiming();
    }
    state.counters["bodies"] = static_cast<double>(app->bodies.size());
}
BENCHMARK(BM_AreaEntryStarSystem)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Back to the galaxy: its stars named, explored marks and the calm lead loaded.
void BM_AreaEntryGalaxy(benchmark::State& state) {
    auto app = startedGame(7);
    for (auto _ : state) {
        app->enterArea(-1, 1.0f);
        benchmark::DoNotOptimize(app->bodies.data());
        state.PauseTiming();
        kit::headless::clearSoundEvents();
        kit::headless::clearRecords();
        state.ResumeTiming();
    }
    state.counters["bodies"] = static_cast<double>(app->bodies.size());
}
BENCHMARK(BM_AreaEntryGalaxy)->Unit(benchmark::kMillisecond);

// One frame's draw of a busy star system on the headless recorder, every
// call recorded.
void BM_DrawFrameHeadless(benchmark::State& state) {
    auto app = startedGame(2);
    WanderPath pointer(2, 1024, 768);
    for (int64_t frame = 1; frame <= 600; ++frame) {
        const PointerMove move = pointer.next(frame);
        app->mouseMoved(move.x, move.y);
        kit::headless::runFrames(*app, 1, kFrameMs);
        kit::headless::clearRecords();
        kit::headless::clearSoundEvents();
    }
    kit::headless::setRecording(true);
    size_t calls = 0;
    for (auto _ : state) {
        app->draw();
        calls = kit::headless::drawCalls().size();
        state.PauseTiming();
        kit::headless::clearRecords();
        state.ResumeTiming();
    }
    state.counters["bodies"] = static_cast<double>(app->bodies.size());
    state.counters["draw_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_DrawFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
