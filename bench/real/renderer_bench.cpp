// The real renderer's cost per frame, in a window under Xvfb, against a floor
// measured in the same run: a window of flat colour, cleared and swapped with
// nothing drawn. Every iteration times one floor frame and then one frame of
// the scene, each the whole frame with the swap, so load from other programs
// falls on both alike; the counters are medians over the iterations.
//
// Scenes: the floor itself; the floor with the galaxy's gradient; a frame of
// many small shapes; a game just started, idle in its galaxy; a crowded star
// system after a few seconds of play; and the heavy game frame: 200 Bodies
// of every kind on screen with 100 motes, a warp, the feed and a quote.
// Second argument: 0 batched, 1 one draw call per primitive, 2 batched with
// the OpenGL draw calls left out (the kit's and the game's own share).
//
// Counters (per frame, medians): cpu_ms, CPU time of every thread of the
// process, the software rasteriser's included; wall_ms; draw_ms, CPU time of
// the drawing thread alone; floor_cpu_ms and floor_wall_ms, the floor frames
// of the same iterations; x_floor_cpu and x_floor_wall, the scene over the
// floor; and the counts of the scene's last frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "real/scenes.h"

namespace {

bool windowOpen() {
    static const bool open = kit::openWindow(1024, 768, kit::WindowMode::Windowed, "renderer bench");
    return open;
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct FrameCost {
    double cpu = 0;   // every thread of the process
    double wall = 0;  //
    double draw = 0;  // the drawing thread alone
};

// One whole frame: cleared to the background, drawn, sent and swapped. The
// swap waits for the rasteriser, so its threads' work falls inside.
FrameCost timeFrame(const std::function<void()>& draw) {
    const double cpu0 = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = clockMs(CLOCK_THREAD_CPUTIME_ID);
    const double wall0 = wallMs();
    kit::real::beginFrame();
    draw();
    kit::real::endFrame();
    kit::real::presentFrame();
    return {clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0, wallMs() - wall0,
            clockMs(CLOCK_THREAD_CPUTIME_ID) - thread0};
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void measure(benchmark::State& state, const std::function<void()>& draw) {
    if (!windowOpen()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    kit::real::setOneCallPerPrimitive(mode == 1);
    kit::real::leaveOutDrawCalls(mode == 2);
    std::vector<double> cpu, wall, drawing, floorCpu, floorWall;
    for (auto _ : state) {
        // The floor clears to the background the scene's game has set.
        const FrameCost floor = timeFrame(scenes::floorFrame);
        const FrameCost scene = timeFrame(draw);
        state.SetIterationTime(scene.wall * 1e-3);
        floorCpu.push_back(floor.cpu);
        floorWall.push_back(floor.wall);
        cpu.push_back(scene.cpu);
        wall.push_back(scene.wall);
        drawing.push_back(scene.draw);
    }
    kit::real::setOneCallPerPrimitive(false);
    kit::real::leaveOutDrawCalls(false);
    const kit::real::FrameStats stats = kit::real::frameStats();
    const double floorCpuMs = median(floorCpu), floorWallMs = median(floorWall);
    const double cpuMs = median(cpu), wallMsMedian = median(wall);
    state.counters["cpu_ms"] = cpuMs;
    state.counters["wall_ms"] = wallMsMedian;
    state.counters["draw_ms"] = median(drawing);
    state.counters["floor_cpu_ms"] = floorCpuMs;
    state.counters["floor_wall_ms"] = floorWallMs;
    state.counters["x_floor_cpu"] = floorCpuMs > 0 ? cpuMs / floorCpuMs : 0;
    state.counters["x_floor_wall"] = floorWallMs > 0 ? wallMsMedian / floorWallMs : 0;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["primitives"] = stats.primitives;
    state.counters["vertices"] = stats.vertices;
    state.counters["triangles"] = stats.indices / 3;
    state.SetLabel(mode == 2   ? "batched, draw calls left out"
                   : mode == 1 ? "one call per primitive"
                               : "batched");
}

// Each scene sets its own background first, as its game would.
void withBackground(Color colour, const std::function<void()>& draw, benchmark::State& state) {
    if (windowOpen()) kit::background(colour.r, colour.g, colour.b, 255, false);
    measure(state, draw);
}

void BM_Floor(benchmark::State& state) { withBackground(scenes::kSky, scenes::floorFrame, state); }
void BM_Gradient(benchmark::State& state) { withBackground(scenes::kSky, scenes::gradientFrame, state); }
void BM_ShapesFrame(benchmark::State& state) { withBackground(scenes::kSky, scenes::shapesFrame, state); }

// The game scenes are built once, with the window open, and keep the
// background their game set.
template <std::unique_ptr<ofApp> (*Build)()>
void gameBenchmark(benchmark::State& state) {
    if (!windowOpen()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    static const std::shared_ptr<ofApp> app = Build();
    measure(state, [] { app->draw(); });
}
std::unique_ptr<ofApp> crowdedSystem() { return scenes::crowdedSystem(); }
void BM_IdleGalaxy(benchmark::State& state) { gameBenchmark<scenes::idleGalaxy>(state); }
void BM_CrowdedSystem(benchmark::State& state) { gameBenchmark<crowdedSystem>(state); }
void BM_GameFrame(benchmark::State& state) { gameBenchmark<scenes::heavyFrame>(state); }

void modes(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Floor)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gradient)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapesFrame)->Apply(modes);
BENCHMARK(BM_IdleGalaxy)->Apply(modes);
BENCHMARK(BM_CrowdedSystem)->Apply(modes);
BENCHMARK(BM_GameFrame)->Apply(modes);

}  // namespace
