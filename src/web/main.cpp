// The browser build's entry point. The page passes its address's parameters
// as the game's options (?seed=N as --seed N; a recording it fetched as
// --replay FILE), and can ask for the game's summary at any time; a replay's
// end, and whether it ended as the recording did, is told to the page.
#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/ofApp.h"
#include "kit/kit.h"
#include "kit/recording.h"
#include "kit/run_front.h"
#include "kit/web/page.h"
#include "options/game_name.h"
#include "options/game_options.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "summary/summary.h"
#include "web/screenshot.h"
#include "web/sounds_ahead.h"

namespace {

namespace rec = kit::recording;

ofApp* running = nullptr;

std::string summaryNow(bool withBodies) {
    if (!running) return "{}";
    const int64_t frame = rec::replaying() ? rec::frameCount() : kit::web::framesRun();
    return simSummary(*running, frame, withBodies).dump();
}

// Hands the page the replay's final summary and what the recording expected.
EM_JS(void, tellReplayEnded, (const char* summary, const char* expected, const char* problem), {
    if (Module['replayEnded'])
        Module['replayEnded'](UTF8ToString(summary), UTF8ToString(expected), UTF8ToString(problem));
});

// A reason the game cannot start, for the page to show as well as log.
EM_JS(void, tellProblem, (const char* text), {
    if (Module['problem']) Module['problem'](UTF8ToString(text));
});

int refuse(const std::string& problem) {
    kit::logError(problem);
    tellProblem(problem.c_str());
    return 2;
}

// The settings live in the page's storage, under one key, in the desktop's text.
// Nothing kept reads as a text no settings file can hold.
constexpr const char* kNothingKept = "\x01";
const char* readStoredSettings() {
    return emscripten_run_script_string(
        "(function () { try { const t = localStorage.getItem('orrery-drift-settings');"
        " return t === null ? '\\x01' : t; } catch (e) { return '\\x01'; } })()");
}

EM_JS(int, writeStoredSettings, (const char* text), {
    try {
        localStorage.setItem('orrery-drift-settings', UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

SettingsStore pageStorage() {
    SettingsStore store;
    store.name = "the page's storage";
    store.read = [](std::string& text, std::string& problem) {
        text = readStoredSettings();
        if (text == kNothingKept) return false;
        constexpr size_t kMaxBytes = 64 * 1024;
        if (text.size() > kMaxBytes) {
            problem = "larger than 64 KiB";
            text.clear();
        }
        return true;
    };
    store.write = [](const std::string& text, std::string& problem) {
        if (writeStoredSettings(text.c_str()) != 0) return true;
        problem = "the page's storage takes nothing";
        return false;
    };
    return store;
}

// A phone or a tablet: the screen's main pointer is a finger, as the page's
// own notice decides.
EM_JS(int, playedByTouch, (), { return matchMedia('(pointer: coarse)').matches ? 1 : 0; });

// Whether the browser can show the page full screen: an iPhone's cannot.
EM_JS(int, pageCanFillScreen, (), {
    const page = document.documentElement;
    return typeof page.requestFullscreen == 'function' && document.fullscreenEnabled != false ? 1 : 0;
});

// The shell's words for a page: no Esc to quit here, and on a touch screen
// a finger steers and the corner control holds the keys.
void sayForThePage(ShellState& state) {
    if (playedByTouch() == 0) {
        state.cardLines.back() = "p pause    m mute    - = volume    f g full screen";
        return;
    }
    state.cardLines = {
        "drag a finger: your craft heads for it",
        "fly into stars to enter them, suns to leave, companions to gather",
        "creatures and their shots wear your craft down; planets and companions make it grow",
        pageCanFillScreen() != 0 ? "the corner button: new game, pause, sound, full screen"
                                 : "the corner button: new game, pause, sound",
    };
    state.restartWord = "new game in the corner begins again, or wait: the game begins again by itself";
    state.goOnWord = "tap to go on";
}

Shell* shell = nullptr;

void replayEnded() {
    const std::string summary = summaryNow(false);
    std::string problem = rec::replayProblem();
    if (problem.empty() && !rec::replayEnded()) problem = "the replay stopped early";
    tellReplayEnded(summary.c_str(), rec::replayTape().summary.c_str(), problem.c_str());
}

}  // namespace

// The page was hidden (hidden = 1), as a minimised window, or lost the focus
// (0): the game pauses at once, so the time away never reaches its clock.
extern "C" void orrery_page_left(int hidden) {
    if (!shell) return;
    if (hidden != 0) {
        shell->windowMinimised(true);
    } else {
        shell->windowFocused(false);
    }
}

// A tap on the game, or the click that starts the page, goes on from a pause
// (a click on the game itself reaches the shell as a press).
extern "C" void orrery_go_on() {
    if (!shell) return;
    shell->goOn();
    // The click that starts the page: the craft heads where it was made.
    shell->pointAtPlayer();
}

// What the page's corner control shows: 1 paused, 2 muted, 4 the craft
// destroyed (a new game may begin, as the space bar's rule has it).
extern "C" int orrery_comforts() {
    if (!shell) return 0;
    const bool destroyed = running && !running->bodies.empty() && running->bodies[0].size < 1;
    return (kit::paused() ? 1 : 0) | (shell->state.muted ? 2 : 0) | (destroyed ? 4 : 0);
}

// The runner's summary of the game as it stands, as one line of JSON; with
// withBodies, every Body field by field.
extern "C" const char* orrery_summary(int withBodies) {
    static std::string text;
    text = summaryNow(withBodies != 0);
    return text.c_str();
}

int main(int argc, char** argv) {
    const GameArgs parsed = parseGameArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return refuse("the page's parameters: " + parsed.error);
    const GameOptions& options = parsed.options;
    const bool replay = !options.replayFile.empty();
    rec::Tape tape;
    if (replay) {
        std::string error;
        if (!rec::loadTape(options.replayFile, tape, error)) return refuse(error);
        kit::chooseStartupSeed(tape.seed);
    }
    if (options.seed) kit::chooseStartupSeed(*options.seed);
    // A game is as large as the page; a replay shows the window it was
    // recorded in, whole.
    if (replay) kit::web::showGameWindowSize();
    if (!kit::openWindow(replay ? tape.width : 1024, replay ? tape.height : 768, kit::WindowMode::Windowed,
                         kGameName))
        return 1;
    if (replay) {
        rec::startReplay(std::move(tape));
        kit::web::whenRunEnds(replayEnded);
    }
    // Lives as long as the page: the browser owns the loop from here on.
    static auto app = std::make_unique<ofApp>();
    // The page's summary lists the messages posted so far, as the runner's does.
    app->messages.keepPosted = true;
    running = app.get();
    // The shell stands first: its keys, pauses and notes; screenshots are
    // taken beside the game, and its music made ahead, before the
    // recording's front.
    static SoundsAheadFront ahead(rec::front(*app), *app);
    static ScreenshotDownloadFront screenshots(ahead);
    static Shell pageShell(*app, screenshots);
    shell = &pageShell;
    // A page loses the focus only after it had it.
    pageShell.state.hadFocus = true;
    // The page's corner control stands in the top right corner.
    pageShell.state.levelMargin = 64;
    sayForThePage(pageShell.state);
    if (!replay) {
        SettingsStore store = pageStorage();
        const Settings loaded = loadSettings(store);
        pageShell.keepSettings(std::move(store), loaded);
    }
    return kit::runFront(pageShell);
}
