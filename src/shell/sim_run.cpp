// The headless runner's loop. It restores every process-wide value first, so
// one process can run it again and get the same output.
#include "shell/sim_run.h"

#include <algorithm>
#include <memory>

#include "kit/headless.h"
#include "shell/globals.h"
#include "shell/ofApp.h"
#include "shell/sim_summary.h"

namespace {
// Runs the game for a set number of frames and writes JSON summaries of its state. runSim resets
// and seeds everything, sets the app up, then before each frame delivers what is due in a fixed
// order: path moves, the wandering pointer, keys. WanderPath gives one position a frame from its
// own random state, so its draws leave the game's sequence alone. It carries its glide from call
// to call, so its frames must be asked for in turn, from 1.
constexpr int64_t kWanderHold = 120;  // frames between new targets
constexpr int64_t kWanderGlide = 30;  // frames a glide to the target takes

void write(std::ostream& out, const SimJson& summary, bool pretty) {
    out << summary.dump(pretty ? 2 : -1) << '\n';
}
}  // namespace

WanderPath::WanderPath(uint32_t seed, int width, int height)
    : state_(seed), width_(std::max(1, width)), height_(std::max(1, height)) {}

// splitmix64: small, fast and the same everywhere.
uint64_t WanderPath::nextRandom() {
    state_ += 0x9e3779b97f4a7c15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

PointerMove WanderPath::next(int64_t frame) {
    if ((frame - 1) % kWanderHold == 0) {
        // A new glide starts where the last one had got to: at frame 121 t is capped at 30, so
        // from becomes the old target.
        const int64_t t = std::min<int64_t>(frame - glideStart_, kWanderGlide);
        fromX_ = fromX_ + static_cast<int>((toX_ - fromX_) * t / kWanderGlide);
        fromY_ = fromY_ + static_cast<int>((toY_ - fromY_) * t / kWanderGlide);
        toX_ = static_cast<int>(nextRandom() % static_cast<uint64_t>(width_));
        toY_ = static_cast<int>(nextRandom() % static_cast<uint64_t>(height_));
        glideStart_ = frame;
    }
    // The + 1 moves the pointer in the glide's first frame: going from 0 to 300 it is at 10 on
    // frame 1, at 300 on frame 30, and rests there through frame 120.
    const int64_t t = std::min<int64_t>(frame - glideStart_ + 1, kWanderGlide);
    PointerMove move;
    move.frame = frame;
    move.x = fromX_ + static_cast<int>((toX_ - fromX_) * t / kWanderGlide);
    move.y = fromY_ + static_cast<int>((toY_ - fromY_) * t / kWanderGlide);
    return move;
}

int runSim(const SimOptions& options, const std::vector<PointerMove>& path, std::ostream& out) {
    resetProcessState();
    kit::headless::reset(1024, 768);
    kit::headless::setRecording(false);
    kit::headless::setEchoLog(false);
    kit::srand(options.seed);

    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    kit::headless::runSetup(*app);

    std::vector<PointerMove> moves = path;
    // Stable, so moves for the same frame keep their given order and the last one decides where
    // the pointer ends.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const PointerMove& a, const PointerMove& b) { return a.frame < b.frame; });
    std::vector<KeyRelease> keys = options.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const KeyRelease& a, const KeyRelease& b) { return a.frame < b.frame; });
    WanderPath wander(options.wanderSeed, kit::windowWidth(), kit::windowHeight());

    size_t nextMove = 0;
    size_t nextKey = 0;
    for (int64_t frame = 1; frame <= options.frames; ++frame) {
        // Events for frame 0 are delivered before frame 1; those past the last frame are not
        // delivered.
        for (; nextMove < moves.size() && moves[nextMove].frame <= frame; ++nextMove) {
            app->mouseMoved(moves[nextMove].x, moves[nextMove].y);
        }
        if (options.wander) {
            const PointerMove move = wander.next(frame);
            app->mouseMoved(move.x, move.y);
        }
        for (; nextKey < keys.size() && keys[nextKey].frame <= frame; ++nextKey) {
            app->keyReleased(keys[nextKey].key);
        }
        kit::headless::runFrames(*app, 1, options.frameMs);
        // The last frame is left to the write after the loop, which also serves a run of 0 frames.
        if (options.every > 0 && frame % options.every == 0 && frame != options.frames) {
            write(out, simSummary(*app, frame, options.bodies), options.pretty);
        }
    }
    write(out, simSummary(*app, options.frames, options.bodies), options.pretty);
    return out.good() ? 0 : 1;
}
