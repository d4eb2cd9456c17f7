// The one place where the values the kit hands the game pass: the clock, the
// window size, the input events and the sound players' "is playing". Live,
// they come from the backend; recording, they are also written down, a line a
// frame; replaying, the recorded ones take their place.
#include "kit/recording.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "kit/audio_device.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/printable.h"
#include "kit/recording_hooks.h"
#include "kit/run_front.h"
#include "kit/safe_file.h"

namespace kit {
namespace recording {
namespace {

enum class Mode { Live, Recording, Replaying };

constexpr uint64_t kFlushEveryMs = 500;

struct Recorder {
    SafeFile out;               // under its .part- name until the run ends
    std::FILE* file = nullptr;  // out's file while it takes what is written
    Frame frame;                // the frame being gathered
    uint64_t lastFlushMs = 0;
};

struct Player {
    Tape tape;
    size_t frame = 0;  // index of the frame being fed
    size_t next = 0;   // its next token
    bool ended = false;
    bool keepPace = true;  // wait for each frame's recorded time
    std::string problem;
};

struct State {
    Mode mode = Mode::Live;
    int width = 0, height = 0;  // the size the game sees while recording or replaying
    uint64_t lastClock = 0;
    int64_t frames = 0;
    // The game's clock is the backend's less every stretch spent paused.
    bool paused = false;
    uint64_t pausedSince = 0;   // the backend's clock when the pause began
    uint64_t pausedTotal = 0;   // ms of the backend's clock spent paused before it
    uint64_t stretchFrom = 0;   // recording: the backend's clock when the paused stretch under way began
    bool levelWritten = false;  // recording: the start's level is in frame 0, changes follow it
    uint64_t holdUntil = 0;     // a window replay: the backend's clock when the recorded pause ends
    bool frameHeld = false;     // a replay: the frame under way waits behind a recorded pause
    Recorder rec;
    Player play;
};

State& st() {
    static State state;
    return state;
}

// The output's level: the player's, or the recording's in a replay, where
// the viewer may only silence it. Not the recording's state: it outlasts
// stop().
struct Level {
    int volume = kMaxLevel;
    bool muted = false;
    bool viewerMuted = false;
};

Level& level() {
    static Level l;
    return l;
}

void applyLevel() {
    const Level& l = level();
    const bool silent = l.muted || (st().mode == Mode::Replaying && l.viewerMuted);
    audio::setMasterGain(silent ? 0.0f : static_cast<float>(l.volume) / kMaxLevel);
}

void holdClock(bool on) {
    auto& s = st();
    const uint64_t raw = backend::elapsedMillis();
    if (on) {
        s.pausedSince = raw;
    } else {
        s.pausedTotal += raw - s.pausedSince;
    }
    s.paused = on;
    audio::pauseVoices(on);
    backend::requestRedraw();
}

bool isEvent(char kind) {
    const TokenKind* row = tokenKind(kind);
    return row != nullptr && row->event;
}

// ---- recording ----
void put(char kind, std::initializer_list<int64_t> values) {
    Token token;
    token.kind = kind;
    int i = 0;
    for (const int64_t v : values) token.set(i++, v);
    st().rec.frame.tokens.push_back(std::move(token));
}

void stopWriting(const std::string& why) {
    auto& rec = st().rec;
    if (rec.file == nullptr) return;
    rec.out.keep();
    rec.file = nullptr;
    logError("recording: " + why + "; the game plays on without recording");
}

// Whether the file still takes what we write: a write error or a disk that
// is full shows at the flush, a file removed by its link count.
void flush() {
    auto& rec = st().rec;
    if (rec.file == nullptr) return;
    rec.lastFlushMs = backend::elapsedMillis();
    if (std::fflush(rec.file) != 0 || std::ferror(rec.file)) {
        stopWriting("could not write " + printable(rec.out.path(), 200) + " (" + std::strerror(errno) + ")");
        return;
    }
    struct stat info {};
    if (fstat(fileno(rec.file), &info) == 0 && info.st_nlink == 0)
        stopWriting("the file " + printable(rec.out.path(), 200) + " was removed");
}

void writeLine(const std::string& line) {
    auto& rec = st().rec;
    if (rec.file == nullptr) return;
    if (std::fputs(line.c_str(), rec.file) < 0 || std::fputc('\n', rec.file) < 0)
        stopWriting("could not write " + printable(rec.out.path(), 200) + " (" + std::strerror(errno) + ")");
}

void endRecordedFrame(int64_t number) {
    auto& rec = st().rec;
    rec.frame.number = number;
    const std::string line = formatFrame(rec.frame);
    // A frame no reader would take (a stall with a flood of events) ends the
    // recording here, whole up to the frame before.
    if (line.size() > kMaxLineBytes || rec.frame.tokens.size() > kMaxFrameTokens)
        stopWriting("frame " + std::to_string(number) + " holds more events than a recording keeps");
    writeLine(line);
    rec.frame.tokens.clear();
    if (backend::elapsedMillis() - rec.lastFlushMs >= kFlushEveryMs) flush();
}

// A paused stretch ends here (the pause goes on, or a level changes within
// it): its length is written where the game's frame waited.
void endStretch() {
    auto& s = st();
    const uint64_t raw = backend::elapsedMillis();
    put('P', {static_cast<int64_t>(raw - s.stretchFrom)});
    s.stretchFrom = raw;
}

void writeLevel() { put('V', {level().volume, level().muted ? 1 : 0}); }

// The window size as the backend has it now, written down when it changed.
void sampleSize(char kind) {
    auto& s = st();
    const int w = backend::windowWidth(), h = backend::windowHeight();
    if (w == s.width && h == s.height) return;
    s.width = w;
    s.height = h;
    put(kind, {w, h});
}

// ---- replaying ----
std::string describe(const Token& token) {
    Frame one;
    one.tokens.push_back(token);
    const std::string text = formatFrame(one);
    return "\"" + text.substr(text.find(' ') + 1) + "\"";
}

void disagree(const std::string& what) {
    auto& play = st().play;
    if (!play.problem.empty()) return;
    play.problem = "frame " + std::to_string(play.frame) + ": " + what;
}

const Token* peek() {
    const auto& play = st().play;
    if (play.ended || play.frame >= play.tape.frames.size()) return nullptr;
    const auto& tokens = play.tape.frames[play.frame].tokens;
    return play.next < tokens.size() ? &tokens[play.next] : nullptr;
}

// The next recorded value, when it is of the kind the game asks for.
const Token* take(char kind, const char* asked) {
    const Token* token = peek();
    if (token != nullptr && token->kind == kind) {
        ++st().play.next;
        return token;
    }
    disagree(std::string("the game asked for ") + asked + " where the recording has " +
             (token ? describe(*token) : std::string("no more in this frame")));
    return nullptr;
}

void applySize(const Token& token) {
    st().width = static_cast<int>(token.v(0));
    st().height = static_cast<int>(token.v(1));
}

void applyRecordedLevel(const Token& token) {
    level().volume = static_cast<int>(token.v(0));
    level().muted = token.v(1) == 1;
    applyLevel();
}

// Moves to the next frame; the one that ends must have been read to its end.
void endReplayedFrame() {
    auto& play = st().play;
    if (const Token* left = peek()) disagree("the game left " + describe(*left) + " unread");
    ++play.frame;
    play.next = 0;
    if (play.frame >= play.tape.frames.size()) {
        play.ended = true;
        backend::requestClose();
    }
}

void deliver(ofBaseApp& app, const Token& t) {
    const auto i = [&t](int n) { return static_cast<int>(t.v(n)); };
    switch (t.kind) {
        case 'k':
            app.keyPressed(i(0));
            break;
        case 'r':
            app.keyReleased(i(0));
            break;
        case 'm':
            app.mouseMoved(i(0), i(1));
            break;
        case 'd':
            app.mouseDragged(i(0), i(1), i(2));
            break;
        case 'b':
            app.mousePressed(i(0), i(1), i(2));
            break;
        case 'u':
            app.mouseReleased(i(0), i(1), i(2));
            break;
        case 'z':
            app.windowResized(i(0), i(1));
            break;
        default:
            break;
    }
}

// The front the kit's loop drives while a run is recorded or replayed. It
// writes each event down before the game gets it, or feeds the recorded
// events at the start of each frame and ignores the player's.
class Deck final : public ofBaseApp {
public:
    ofBaseApp* app = nullptr;

    void setup() override {
        // The level the run starts at, set before anything sounds.
        if (recordingNow()) {
            writeLevel();
            st().levelWritten = true;
        }
        if (replayingNow()) {
            for (const Token* t = peek(); t != nullptr && t->kind == 'V'; t = peek()) {
                ++st().play.next;
                applyRecordedLevel(*t);
            }
        }
        app->setup();
        if (recordingNow()) endRecordedFrame(0);
        if (replayingNow()) endReplayedFrame();
    }

    void update() override {
        if (replayingNow()) {
            auto& play = st().play;
            if (play.ended) return;
            // A frame that waited behind a pause goes on where it stood.
            if (!st().frameHeld) {
                ++st().frames;
                if (play.keepPace) keepPace();
            }
            st().frameHeld = false;
            // The frame's events, with the window sizes, levels and pauses
            // between them.
            for (const Token* t = peek(); t != nullptr && (isEvent(t->kind) || t->kind == 's'); t = peek()) {
                ++play.next;
                if (t->kind == 's') {
                    applySize(*t);
                } else if (t->kind == 'V') {
                    applyRecordedLevel(*t);
                } else if (t->kind == 'P') {
                    // Shown as it was: the frame waits for the pause's length.
                    if (play.keepPace && t->v(0) > 0) {
                        hold(static_cast<uint64_t>(t->v(0)));
                        return;
                    }
                } else {
                    deliver(*app, *t);
                }
            }
        } else {
            ++st().frames;
            if (recordingNow()) sampleSize('s');
        }
        app->update();
    }

    void draw() override {
        // Paused, the frame is drawn again as it stood: no frame passes.
        if (st().paused) {
            app->draw();
            return;
        }
        if (replayingNow() && st().play.ended) return;
        app->draw();
        if (recordingNow()) endRecordedFrame(st().frames);
        if (replayingNow()) endReplayedFrame();
    }

    void exit() override { app->exit(); }

    void keyPressed(int key) override {
        if (event('k', {key})) app->keyPressed(key);
    }
    void keyReleased(int key) override {
        if (event('r', {key})) app->keyReleased(key);
    }
    void mouseMoved(int x, int y) override {
        if (event('m', {x, y})) app->mouseMoved(x, y);
    }
    void mouseDragged(int x, int y, int button) override {
        if (event('d', {x, y, button})) app->mouseDragged(x, y, button);
    }
    void mousePressed(int x, int y, int button) override {
        if (event('b', {x, y, button})) app->mousePressed(x, y, button);
    }
    void mouseReleased(int x, int y, int button) override {
        if (event('u', {x, y, button})) app->mouseReleased(x, y, button);
    }
    void windowResized(int w, int h) override {
        if (event('z', {w, h})) app->windowResized(w, h);
    }
    // The game does nothing with dropped files, and their names are the
    // player's own: a recorded or replayed run neither keeps nor sees them.
    void dragEvent(const std::vector<std::string>& /*files*/) override {}

private:
    static bool recordingNow() { return st().mode == Mode::Recording; }
    static bool replayingNow() { return st().mode == Mode::Replaying; }

    // Whether the player's event reaches the game: not during a replay.
    static bool event(char kind, std::initializer_list<int64_t> values) {
        if (replayingNow()) return false;
        if (recordingNow()) {
            sampleSize('s');
            put(kind, values);
        }
        return true;
    }

    // A replay in a window keeps the recorded pace: each frame waits for the
    // time its first clock reading was taken, later by the pauses held.
    static void keepPace() {
        const auto& frame = st().play.tape.frames[st().play.frame];
        for (size_t i = st().play.next; i < frame.tokens.size(); ++i) {
            if (frame.tokens[i].kind == 't') {
                backend::waitUntilMillis(static_cast<uint64_t>(frame.tokens[i].v(0)) + st().pausedTotal);
                return;
            }
        }
    }

    // The kit's loop sees a pause and waits (heldPauseLeft ends it); the
    // rest of the frame runs after it.
    static void hold(uint64_t ms) {
        holdClock(true);
        st().holdUntil = st().pausedSince + ms;
        st().frameHeld = true;
    }
};

Deck& deck() {
    static Deck d;
    return d;
}

}  // namespace

uint64_t heldPauseLeft() {
    auto& s = st();
    if (s.holdUntil == 0) return 0;
    const uint64_t now = backend::elapsedMillis();
    if (now < s.holdUntil) return s.holdUntil - now;
    s.holdUntil = 0;
    holdClock(false);
    return 0;
}

bool playingRead(bool live) {
    auto& s = st();
    if (s.mode == Mode::Replaying) {
        const Token* t = take('p', "an \"is playing\" answer");
        return t != nullptr && t->v(0) == 1;
    }
    if (s.mode == Mode::Recording) put('p', {live ? 1 : 0});
    return live;
}

bool openRecording(const std::string& path, std::string& error) {
    stop();
    // A name of its own, so that neither another run recording to the same
    // place nor an earlier run's leftover is touched.
    SafeFile out;
    if (!out.create(path, error, partTempName)) {
        error.insert(std::strlen("cannot write "), "recording ");
        return false;
    }
    st().rec.file = out.file();
    st().rec.out = std::move(out);
    return true;
}

const std::string& recordingFile() { return st().rec.out.path(); }

void cancelRecording() {
    auto& rec = st().rec;
    rec.file = nullptr;
    rec.out = SafeFile{};
}

void startRecording() {
    auto& s = st();
    s.mode = Mode::Recording;
    s.frames = 0;
    s.levelWritten = false;
    s.width = backend::windowWidth();
    s.height = backend::windowHeight();
    s.rec.frame = Frame{};
    writeLine("orrery-drift recording " + std::to_string(kFormatVersion));
    writeLine("seed " + std::to_string(startupSeed()));
    writeLine("window " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
              (backend::isFullscreen() ? "fullscreen" : "windowed"));
    flush();
}

void finishRecording(const std::string& summary) {
    auto& rec = st().rec;
    if (rec.file != nullptr) {
        writeLine("summary " + summary);
        flush();
    }
    if (rec.file != nullptr) {
        rec.file = nullptr;
        std::string error;
        // A recording that cannot take its name keeps what it holds under the one it has.
        if (!rec.out.commit(error, SafeFile::OnFailure::Keep))
            logError("recording: " + error + "; the recording is under " + printable(rec.out.path(), 200));
    }
    st().mode = Mode::Live;
}

void startReplay(Tape tape, Pace pace) {
    stop();
    auto& s = st();
    s.mode = Mode::Replaying;
    // Recordings of older builds hold no level: they play at the full one.
    level() = Level{};
    applyLevel();
    s.play.keepPace = pace == Pace::Recorded;
    s.width = tape.width;
    s.height = tape.height;
    s.play.tape = std::move(tape);
    s.play.ended = s.play.tape.frames.empty();
}

const Tape& replayTape() { return st().play.tape; }
bool replaying() { return st().mode == Mode::Replaying; }
bool replayEnded() { return st().mode == Mode::Replaying && st().play.ended; }
const std::string& replayProblem() { return st().play.problem; }

ofBaseApp& front(ofBaseApp& app) {
    if (st().mode == Mode::Live) return app;
    deck().app = &app;
    return deck();
}

int64_t frameCount() { return st().frames; }

void stop() {
    auto& s = st();
    s.rec.out.keep();
    if (s.paused) audio::pauseVoices(false);
    s = State{};
    applyLevel();
}

}  // namespace recording

// ---- the kit's public functions whose values pass through here ----
using recording::Mode;
using recording::st;

uint64_t elapsedMillis() {
    auto& s = st();
    if (s.mode == Mode::Replaying) {
        if (const auto* t = recording::take('t', "a clock reading"))
            s.lastClock = static_cast<uint64_t>(t->v(0));
        return s.lastClock;
    }
    const uint64_t raw = backend::elapsedMillis();
    const uint64_t stoodAt = s.paused ? s.pausedSince : raw;
    s.lastClock = stoodAt >= s.pausedTotal ? stoodAt - s.pausedTotal : 0;
    if (s.mode == Mode::Recording) recording::put('t', {static_cast<int64_t>(s.lastClock)});
    return s.lastClock;
}

uint64_t lastElapsedMillis() { return st().lastClock; }

int windowWidth() { return st().mode == Mode::Live ? backend::windowWidth() : st().width; }
int windowHeight() { return st().mode == Mode::Live ? backend::windowHeight() : st().height; }

void setFullscreen(bool on) {
    backend::setFullscreen(on);
    auto& s = st();
    if (s.mode == Mode::Recording) recording::sampleSize('S');
    if (s.mode == Mode::Replaying) {
        if (const auto* t = recording::peek(); t != nullptr && t->kind == 'S') {
            ++s.play.next;
            recording::applySize(*t);
        }
    }
}

bool isFullscreen() { return backend::isFullscreen(); }

int runApp(ofBaseApp& app) { return backend::runApp(recording::front(app)); }

void setPaused(bool on) {
    auto& s = st();
    // A replay pauses where its recording did, and only there.
    if (on == s.paused || s.mode == Mode::Replaying) return;
    recording::holdClock(on);
    if (s.mode != Mode::Recording) return;
    if (on) {
        s.stretchFrom = s.pausedSince;
    } else {
        recording::endStretch();
    }
}

bool paused() { return st().paused; }
void requestRedraw() { backend::requestRedraw(); }

void setOutputLevel(int volume, bool muted) {
    auto& l = recording::level();
    auto& s = st();
    if (s.mode == Mode::Replaying) {
        l.viewerMuted = muted;
    } else {
        l.volume = std::clamp(volume, 0, recording::kMaxLevel);
        l.muted = muted;
    }
    recording::applyLevel();
    if (s.mode != Mode::Recording || !s.levelWritten) return;
    if (s.paused) recording::endStretch();
    recording::writeLevel();
}
OutputLevel outputLevel() {
    const auto& l = recording::level();
    return {l.volume, l.muted || (st().mode == Mode::Replaying && l.viewerMuted)};
}
uint64_t wallMillis() { return backend::elapsedMillis(); }

int runFront(ofBaseApp& outer) { return backend::runApp(outer); }

}  // namespace kit
