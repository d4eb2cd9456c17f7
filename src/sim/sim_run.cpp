// The headless runner's loop. It restores every process-wide value first, so
// one process can run it again and get the same output.
#include "sim/sim_run.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "shell/shell.h"
#include "summary/summary.h"

namespace {
constexpr int64_t kWanderHold = 120;  // frames between new targets
constexpr int64_t kWanderGlide = 30;  // frames a glide to the target takes

void write(std::ostream& out, const SimJson& summary, bool pretty) {
    out << summary.dump(pretty ? 2 : -1) << '\n';
}

// The draw record is kept only for frames that are summarised.
void recordDrawsOf(const SimOptions& options, bool summarised) {
    kit::headless::clearRecords();
    kit::headless::setRecording(options.draws && summarised);
}

// The run's sound record from its start: the operations of each frame are
// folded into the hash (and kept, when asked) before the next frame empties
// the record.
class SoundTrail {
public:
    SoundTrail(bool on, std::vector<kit::headless::SoundEvent>* keep) : keep_(keep) {
        kit::headless::setSoundRecording(on || keep != nullptr);
    }
    void take() {
        const auto& events = kit::headless::soundEvents();
        hash_.add(events);
        if (keep_) keep_->insert(keep_->end(), events.begin(), events.end());
        kit::headless::clearSoundEvents();
    }
    uint64_t hash() const { return hash_.value(); }

private:
    SoundRecordHash hash_;
    std::vector<kit::headless::SoundEvent>* keep_;
};

SimJson summaryOf(const ofApp& app, int64_t frame, const SimOptions& options, const SoundTrail& sounds) {
    SimJson s = simSummary(app, frame, options.bodies);
    if (options.draws) s["drawsHash"] = hexHash(hashDrawCalls(kit::headless::drawCalls()));
    if (options.sounds) s["soundsHash"] = hexHash(sounds.hash());
    return s;
}

bool summarised(const SimOptions& options, int64_t frame, int64_t last) {
    return frame == last || (options.every > 0 && frame % options.every == 0);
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
        const int64_t t = std::min<int64_t>(frame - glideStart_, kWanderGlide);
        fromX_ = fromX_ + static_cast<int>((toX_ - fromX_) * t / kWanderGlide);
        fromY_ = fromY_ + static_cast<int>((toY_ - fromY_) * t / kWanderGlide);
        toX_ = static_cast<int>(nextRandom() % static_cast<uint64_t>(width_));
        toY_ = static_cast<int>(nextRandom() % static_cast<uint64_t>(height_));
        glideStart_ = frame;
    }
    const int64_t t = std::min<int64_t>(frame - glideStart_ + 1, kWanderGlide);
    PointerMove move;
    move.frame = frame;
    move.x = fromX_ + static_cast<int>((toX_ - fromX_) * t / kWanderGlide);
    move.y = fromY_ + static_cast<int>((toY_ - fromY_) * t / kWanderGlide);
    return move;
}

namespace {
// Every process-wide value back to its start, the kit's too.
void freshProcess(int width, int height) {
    resetProcessState();
    kit::headless::reset(width, height);
    kit::headless::setRecording(false);
    kit::headless::setEchoLog(false);
}

std::unique_ptr<ofApp> newApp() {
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    return app;
}
}  // namespace

int runSim(const SimOptions& options, const std::vector<PointerMove>& path, std::ostream& out,
           std::vector<kit::headless::SoundEvent>* soundRecord) {
    namespace rec = kit::recording;
    freshProcess(1024, 768);
    SoundTrail sounds(options.sounds, soundRecord);
    kit::srand(options.seed);
    const bool recording = !options.recordFile.empty();
    if (recording) {
        // The recording names the seed the sequence started from.
        kit::chooseStartupSeed(options.seed);
        kit::seedAtStartup(options.seed);
        std::string error;
        if (!rec::openRecording(options.recordFile, error)) {
            std::cerr << "sim: " << error << '\n';
            return 2;
        }
        rec::startRecording();
    }
    auto owned = newApp();
    ofApp& game = *owned;
    // Recording, the events and frames go through the recording's front.
    ofBaseApp& app = rec::front(game);
    // The shell takes its keys (a pause) as in the game's window; it draws
    // nothing here and keeps no settings.
    Shell shell(game, app);
    shell.state.overlay = false;
    kit::headless::runSetup(shell);
    sounds.take();

    std::vector<PointerMove> moves = path;
    std::stable_sort(moves.begin(), moves.end(),
                     [](const PointerMove& a, const PointerMove& b) { return a.frame < b.frame; });
    std::vector<KeyRelease> keys = options.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const KeyRelease& a, const KeyRelease& b) { return a.frame < b.frame; });
    WanderPath wander(options.wanderSeed, kit::windowWidth(), kit::windowHeight());

    size_t nextMove = 0;
    size_t nextKey = 0;
    int64_t framesRun = 0;  // frames the game has run: a pause holds the wandering pointer too
    for (int64_t frame = 1; frame <= options.frames; ++frame) {
        // The shell's keys come first, as they would reach the shell first:
        // a pause taken or left before this frame's pointer.
        for (size_t k = nextKey; k < keys.size() && keys[k].frame <= frame; ++k) {
            if (findShellKey(keys[k].key) != nullptr) shell.keyReleased(keys[k].key);
        }
        for (; nextMove < moves.size() && moves[nextMove].frame <= frame; ++nextMove) {
            shell.mouseMoved(moves[nextMove].x, moves[nextMove].y);
        }
        if (options.wander && !kit::paused()) {
            const PointerMove move = wander.next(++framesRun);
            shell.mouseMoved(move.x, move.y);
        }
        for (; nextKey < keys.size() && keys[nextKey].frame <= frame; ++nextKey) {
            if (findShellKey(keys[nextKey].key) == nullptr) shell.keyReleased(keys[nextKey].key);
        }
        recordDrawsOf(options, summarised(options, frame, options.frames));
        kit::headless::runFrames(shell, 1, options.frameMs);
        sounds.take();
        if (options.every > 0 && frame % options.every == 0 && frame != options.frames) {
            write(out, summaryOf(game, frame, options, sounds), options.pretty);
        }
    }
    write(out, summaryOf(game, options.frames, options, sounds), options.pretty);
    if (recording) {
        rec::finishRecording(simSummary(game, options.frames, false).dump());
        rec::stop();
    }
    return out.good() ? 0 : 1;
}

int replaySim(const SimOptions& options, kit::recording::Tape tape, std::ostream& out, std::ostream& err) {
    namespace rec = kit::recording;
    freshProcess(tape.width, tape.height);
    SoundTrail sounds(options.sounds, nullptr);
    kit::setFullscreen(tape.fullscreen);
    kit::srand(tape.seed);
    // Headless, nothing waits: a recorded pause is passed over, as the
    // game's clock stood still through it.
    rec::startReplay(std::move(tape), rec::Pace::AsFastAsDrawn);
    const rec::Tape& played = rec::replayTape();
    auto app = newApp();
    ofBaseApp& deck = rec::front(*app);
    kit::headless::runSetup(deck);
    sounds.take();
    const auto last = static_cast<int64_t>(played.frames.size()) - 1;
    while (!rec::replayEnded()) {
        const int64_t frame = rec::frameCount() + 1;
        recordDrawsOf(options, summarised(options, frame, last));
        kit::headless::runFrames(deck, 1, options.frameMs);
        sounds.take();
        if (options.every > 0 && frame % options.every == 0 && frame != last)
            write(out, summaryOf(*app, frame, options, sounds), options.pretty);
    }
    const int64_t frames = rec::frameCount();
    write(out, summaryOf(*app, frames, options, sounds), options.pretty);

    int status = out.good() ? 0 : 1;
    if (!rec::replayProblem().empty()) {
        err << "sim: the game went another way than the recording at " << rec::replayProblem() << '\n';
        status = 1;
    } else if (played.cutAfter >= 0) {
        err << "sim: the recording was cut short and holds no summary; replayed its " << played.cutAfter
            << " whole frames, but nothing was checked\n";
    } else if (simSummary(*app, frames, false).dump() != played.summary) {
        err << "sim: the replay ends differently from the recording\n";
        status = 1;
    }
    rec::stop();
    return status;
}
