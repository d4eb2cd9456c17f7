// Reads the command line, opens the window, builds the one application object
// and runs it; with --record or --replay, the run goes through the kit's
// recording and ends with the game's summary on stdout; with --video, the
// replay is made into a video instead of shown.
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/replay_end.h"
#include "desktop/screenshot.h"
#include "desktop/video_export.h"
#include "game/ofApp.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/printable.h"
#include "kit/recording.h"
#include "kit/run_front.h"
#include "options/game_name.h"
#include "options/game_options.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "summary/summary.h"

namespace {

int refuse(const std::string& problem) {
    std::cerr << "orrery-drift: " << problem << " (see --help)\n";
    return 2;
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
    if (!options.videoFile.empty() || !options.videoFramesDir.empty())
        return exportVideo(options, std::move(tape));
    if (options.seed) kit::chooseStartupSeed(*options.seed);
    if (record && !rec::openRecording(options.recordFile, error)) return refuse(error);
    // A replay neither reads nor writes the player's settings.
    Settings settings;
    SettingsStore store;
    if (!replay) {
        const std::string path = options.settingsFile.empty() ? defaultSettingsPath() : options.settingsFile;
        // A settings file named on the command line that is no file is a
        // mistake to say at once; what stands at the usual place is only
        // left alone.
        if (!options.settingsFile.empty() &&
            kit::platform::fileKind(options.settingsFile) == kit::platform::FileKind::Other)
            return refuse("option --settings: " + kit::printable(options.settingsFile, 200) +
                          " is not a regular file");
        if (!path.empty()) {
            store = settingsFile(path);
            settings = loadSettings(store);
            fullscreen = fullscreen || settings.fullscreen;
        }
    }
    if (!options.frameTimesFile.empty() && !kit::logFrameTimes(options.frameTimesFile, &error))
        return refuse("option --frame-times: " + error);

    // A desktop logging out or Ctrl-C ends the run as Esc does.
    kit::platform::catchStopSignals();
    if (!kit::openWindow(width, height, fullscreen ? kit::WindowMode::Fullscreen : kit::WindowMode::Windowed,
                         kGameName)) {
        if (record) rec::cancelRecording();
        return 1;
    }
    if (record) rec::startRecording();
    if (replay) rec::startReplay(std::move(tape));

    // The object is large and lives for the whole run: keep it off the stack.
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = record || replay;
    // The shell stands first: its keys, pauses and notes; screenshots are
    // taken beside the game, before the recording's front.
    ScreenshotFront screenshots(rec::front(*app));
    Shell shell(*app, screenshots);
    if (store.write) shell.keepSettings(store, settings);
    // The window as it opened: --fullscreen is for this run, not kept.
    shell.state.wasFullscreen = kit::isFullscreen();
    if (options.mute) shell.muteThisRun();
    int status = kit::runFront(shell);
    // A frame-time log the disk did not take whole is a failure, said in the log.
    if (!options.frameTimesFile.empty() && !kit::logFrameTimes("") && status == 0) status = 1;
    // Ended by a signal: finished as by Esc, with the signal's status.
    const int signal = kit::platform::stopSignal();
    if (!record && !replay) return signal != 0 ? 128 + signal : status;

    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    if (record) rec::finishRecording(summary);
    std::cout << summary << std::endl;
    if (replay && status == 0) status = endReplay(summary);
    return signal != 0 ? 128 + signal : status;
}
