// Replaying a recording in the runner: a minute of play, recorded on the
// headless kit the way the game records one (the pointer wandering, a key
// now and then), read back from its file and replayed to its summary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/recording.h"
#include "sim/sim_run.h"
#include "summary/summary.h"

namespace {

namespace rec = kit::recording;

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Records one minute at 60 frames a second into path.
void recordAMinute(const std::string& path) {
    kit::headless::reset();
    resetProcessState();
    kit::chooseStartupSeed(2);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "bench");
    std::string error;
    if (!rec::openRecording(path, error)) std::abort();
    rec::startRecording();
    kit::headless::setRecording(false);
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    ofBaseApp& deck = rec::front(*app);
    kit::headless::runSetup(deck);
    WanderPath pointer(2, 1024, 768);
    for (int64_t frame = 1; frame <= 3600; ++frame) {
        const PointerMove move = pointer.next(frame);
        deck.mouseMoved(move.x, move.y);
        if (frame % 900 == 0) deck.keyReleased('k');
        kit::headless::runFrames(deck, 1, 1000.0 / 60.0);
    }
    rec::finishRecording(simSummary(*app, rec::frameCount(), false).dump());
}

// Reading the file and replaying all 3,600 frames to the summary, as
// `sim --replay` does.
void BM_ReplayOfAMinute(benchmark::State& state) {
    char path[] = "/tmp/orrery-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    recordAMinute(path);
    NullBuffer nowhere;
    std::ostream out(&nowhere);
    std::ostringstream err;
    for (auto _ : state) {
        rec::Tape tape;
        std::string error;
        if (!rec::loadTape(path, tape, error)) std::abort();
        benchmark::DoNotOptimize(replaySim(SimOptions{}, std::move(tape), out, err));
    }
    unlink(path);
    if (!err.str().empty()) state.SkipWithError(err.str().c_str());
}
BENCHMARK(BM_ReplayOfAMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
