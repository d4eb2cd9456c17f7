// Reads the command line, opens the window, builds the one application object
// and runs it; with --record or --replay, the run goes through the kit's
// recording and ends with the game's summary on stdout.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/ofApp.h"
#include "kit/kit.h"
#include "kit/recording.h"
#include "options/game_name.h"
#include "options/game_options.h"
#include "summary/summary.h"

namespace {

int refuse(const std::string& problem) {
    std::cerr << "orrery-drift: " << problem << " (see --help)\n";
    return 2;
}

// The summary of a replay must be the one the recording ends with.
int endReplay(const kit::recording::Tape& tape, const std::string& summary) {
    namespace rec = kit::recording;
    if (!rec::replayEnded()) {
        std::cerr << "orrery-drift: replay stopped at frame " << rec::frameCount() << " of "
                  << tape.frames.size() - 1 << "\n";
        return 0;
    }
    if (!rec::replayProblem().empty()) {
        std::cerr << "orrery-drift: the game went another way than the recording at " << rec::replayProblem()
                  << "\n";
        return 1;
    }
    if (tape.cutAfter >= 0) {
        std::cerr << "orrery-drift: the recording was cut short; replayed its " << tape.cutAfter
                  << " whole frames\n";
        return 0;
    }
    if (summary != tape.summary) {
        std::cerr << "orrery-drift: the replay ends differently from the recording\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace rec = kit::recording;
    const GameArgs parsed = parseGameArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return refuse(parsed.error);
    const GameOptions& options = parsed.options;
    if (options.help) {
        std::cout << gameUsage();
        return 0;
    }
    if (options.version) {
        std::cout << gameVersion();
        return 0;
    }

    int width = 1024, height = 768;
    bool fullscreen = options.fullscreen;
    rec::Tape tape;
    const bool replay = !options.replayFile.empty();
    const bool record = !options.recordFile.empty();
    std::string error;
    if (replay) {
        if (!rec::loadTape(options.replayFile, tape, error)) return refuse(error);
        kit::chooseStartupSeed(tape.seed);
        width = tape.width;
        height = tape.height;
        fullscreen = tape.fullscreen;
    }
    if (options.seed) kit::chooseStartupSeed(*options.seed);
    if (record && !rec::openRecording(options.recordFile, error)) return refuse(error);
    if (options.mute) kit::muteSound();
    if (!options.frameTimesFile.empty() && !kit::logFrameTimes(options.frameTimesFile))
        return refuse("option --frame-times: cannot write \"" + options.frameTimesFile + "\"");

    if (!kit::openWindow(width, height, fullscreen ? kit::WindowMode::Fullscreen : kit::WindowMode::Windowed,
                         kGameName))
        return 1;
    if (record) rec::startRecording();
    if (replay) rec::startReplay(tape);

    // The object is large and lives for the whole run: keep it off the stack.
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = record || replay;
    int status = kit::runApp(*app);
    if (!record && !replay) return status;

    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    if (record) rec::finishRecording(summary);
    std::cout << summary << std::endl;
    if (replay && status == 0) status = endReplay(tape, summary);
    return status;
}
