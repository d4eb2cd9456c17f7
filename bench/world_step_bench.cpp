// The world step's Bodies pass: the linear pass the game runs against the
// quadratic loop of the rule, at 100 to 1,000 Bodies.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/world_step.h"
#include "kit/headless.h"
#include "support/quadratic_world_step.h"

namespace {

// The craft and a crowd as a star system has them: creatures of the Area's
// level, some seeking the pointer, some following the craft, a few companions.
std::vector<Body> crowd(int count) {
    kit::headless::reset(1024, 768);
    kit::srand(20240607);
    std::vector<Body> bodies(static_cast<size_t>(count));
    Body& craft = bodies[0];
    craft.generate(kKindStar, 0.0f);
    craft.isPlayer = true;
    craft.team = kTeamPlayer;
    craft.moveMode = kMoveSeek;
    craft.maxSpeed = 4.0f;
    craft.life = -1;
    craft.size = 20;
    craft.pos = {512, 384, 0};
    for (int i = 1; i < count; ++i) {
        Body& body = bodies[static_cast<size_t>(i)];
        body.generate(kKindCreature, 2.0f);
        body.life = -1;
        if (i % 7 == 0) body.moveMode = kMoveSeek;
        if (i % 11 == 0) {
            body.moveMode = kMoveFollow;
            body.companion = true;
            body.team = kTeamPlayer;
            body.followOffset = {static_cast<float>(i % 50), -20, 0};
        }
    }
    return bodies;
}

template <void (*Pass)(std::vector<Body>&, Vec3, Shift2)>
void stepBodies(benchmark::State& state) {
    std::vector<Body> bodies = crowd(static_cast<int>(state.range(0)));
    const Vec3 seek{700, 300, 0};
    for (auto _ : state) {
        const Shift2 shift{-bodies[0].vel.x, -bodies[0].vel.y};
        Pass(bodies, seek, shift);
        bodies[0].pos = {512, 384, 0};
        benchmark::DoNotOptimize(bodies.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(stepBodies<steerShiftAndMove>)->Name("WorldStep/linear")->Arg(100)->Arg(200)->Arg(400)->Arg(1000);
BENCHMARK(stepBodies<quadraticSteerShiftAndMove>)
    ->Name("WorldStep/quadratic")
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(1000);
