// What Area entry costs in sound: decoding and loading the Area's four stems
// (the galaxy also loads its calm lead over the synth lead). The headless
// device stands in for OpenAL; the files are decoded for real.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

namespace {

// A star system with the longest beat (four bars), kick, bass and lead.
void BM_AreaEntryLoadsTheLargestStems(benchmark::State& state) {
    kit::headless::reset();
    resetProcessState();
    auto app = std::make_unique<ofApp>();
    for (auto _ : state) {
        app->startAreaMusic(1234, 10, 2, 1, 1);
        kit::headless::clearSoundEvents();
    }
    benchmark::DoNotOptimize(app->leadPlayer.isPlaying());
}
BENCHMARK(BM_AreaEntryLoadsTheLargestStems)->Unit(benchmark::kMillisecond);

// The galaxy: five loads, the synth lead and then the calm lead, the largest.
void BM_GalaxyEntryLoadsItsCalmLead(benchmark::State& state) {
    kit::headless::reset();
    resetProcessState();
    auto app = std::make_unique<ofApp>();
    for (auto _ : state) {
        app->startAreaMusic(-1, 10, 2, 1, 1);
        kit::headless::clearSoundEvents();
    }
    benchmark::DoNotOptimize(app->leadPlayer.isPlaying());
}
BENCHMARK(BM_GalaxyEntryLoadsItsCalmLead)->Unit(benchmark::kMillisecond);

}  // namespace
