// The cost of one world tick of a star system on the headless kit: the world
// step, the contact pass, births and removals, at 100, 200 and 400 Bodies.
// Every iteration starts from the same snapshot, so the population stays put.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

struct SystemWorld {
    std::unique_ptr<ofApp> app;
    std::vector<Body> snapshot;
};

// A star system as the craft finds it, without its suns (touching one would
// rebuild the world mid-measure), padded with creatures or cut to the count.
SystemWorld makeSystem(size_t count) {
    kit::headless::reset(1024, 768);
    kit::headless::setRecording(false);
    resetProcessState();
    SystemWorld world{std::make_unique<ofApp>(), {}};
    ofApp& app = *world.app;
    kit::srand(2024);
    app.newGame();
    app.enterArea(4242, 1.0f);
    std::vector<Body>& bodies = app.bodies;
    std::erase_if(bodies, [](const Body& body) { return body.team == kTeamStar; });
    while (bodies.size() < count) {
        Body creature;
        creature.generate(kKindCreature, 1.0f);
        bodies.push_back(creature);
    }
    bodies.resize(count);
    maxBodies = static_cast<int32_t>(count * 2);
    world.snapshot = bodies;
    return world;
}

void restore(SystemWorld& world) {
    world.app->bodies = world.snapshot;
    world.app->contactGrace = 0;
    kit::headless::clearSoundEvents();
    world.app->messages.lines.clear();
}

void BM_WorldTick(benchmark::State& state) {
    SystemWorld world = makeSystem(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        restore(world);
        state.ResumeTiming();
        world.app->worldTickStep();
        benchmark::DoNotOptimize(world.app->bodies.data());
    }
    state.counters["bodies"] = static_cast<double>(world.snapshot.size());
}
BENCHMARK(BM_WorldTick)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The contact pass alone: every ordered pair, the quadratic part of a tick.
void BM_ResolveContacts(benchmark::State& state) {
    SystemWorld world = makeSystem(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        restore(world);
        state.ResumeTiming();
        world.app->resolveContacts();
        benchmark::DoNotOptimize(world.app->bodies.data());
    }
}
BENCHMARK(BM_ResolveContacts)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// Births and removals alone.
void BM_BirthsAndRemovals(benchmark::State& state) {
    SystemWorld world = makeSystem(static_cast<size_t>(state.range(0)));
    for (Body& body : world.snapshot) {
        if (body.birthTimer > 0) body.birthReady = true;  // a busy tick: everyone who can, fires
    }
    for (auto _ : state) {
        state.PauseTiming();
        restore(world);
        state.ResumeTiming();
        world.app->worldTick();
        benchmark::DoNotOptimize(world.app->bodies.data());
    }
}
BENCHMARK(BM_BirthsAndRemovals)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
