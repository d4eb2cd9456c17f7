// Recordings of the game on the headless kit, driven the way the real kit
// drives a recorded run, and their replays by the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "kit/recording.h"
#include "shell/shell.h"
#include "sim/sim_run.h"
#include "summary/summary.h"
#include "support/temp_file.h"

namespace rec = kit::recording;

namespace {

// A game recorded as the real game records one: seed chosen, window opened,
// recording started before the application exists, every frame and event
// through the kit's front. Frames come unevenly, the pointer wanders, keys
// are released, the window is resized and a file dropped. Returns the summary.
std::string recordGame(const std::string& path, uint32_t seed, int frames) {
    // The order matters. The seed is chosen before the recording opens, because the head of the
    // file carries it, and recording starts before ofApp is made, so that what its constructor
    // asks of the kit can be recorded too.
    kit::headless::reset();
    resetProcessState();
    kit::chooseStartupSeed(seed);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    EXPECT_TRUE(rec::openRecording(path, error)) << error;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    ofBaseApp& deck = rec::front(*app);
    kit::headless::runSetup(deck);
    // Starting from the seed gives the same pointer path and frame times on each call with that
    // seed. The arithmetic is unsigned 32-bit and wraps round by definition, so large seeds are
    // fine.
    uint32_t walk = seed;
    for (int frame = 1; frame <= frames; ++frame) {
        walk = walk * 1664525u + 1013904223u;
        // The low ten bits give x from 0 to 1023, and the bits above them, modulo 768, give y from
        // 0 to 767. The first move falls on frame 9, where a later test looks for it to shift it.
        if (frame % 9 == 0)
            deck.mouseMoved(static_cast<int>(walk % 1024), static_cast<int>((walk >> 10) % 768));
        // These events stand at fixed frames, so the length of the run decides which of them it
        // holds: 300 frames have pointer moves alone, 600 have every kind.
        if (frame == 400) deck.keyReleased('k');
        if (frame == 500) {
            // The kit's window takes its new size before the game is told, so a handler that asks
            // the kit finds the same size as in its arguments.
            kit::headless::setWindowSize(900, 700);
            deck.windowResized(900, 700);
        }
        if (frame == 520) deck.dragEvent({"/tmp/a map.png"});
        if (frame == 600) deck.keyReleased('l');
        // The events above are sent before the frame runs and so belong to this frame. The shift
        // leaves 0 to 4095 and the remainder 0 to 6, so a frame lasts 14 to 20 ms.
        kit::headless::runFrames(deck, 1, 14.0 + (walk >> 20) % 7);
    }
    // The summary has to be taken before the recording is finished, since it is written into the
    // file and comes back as the tape's summary, the text a replay is checked against.
    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    rec::finishRecording(summary);
    return summary;
}

// EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one. A failed load is therefore reported, and the test goes on with
// whatever the tape holds.
rec::Tape load(const std::string& path) {
    rec::Tape tape;
    std::string error;
    EXPECT_TRUE(rec::loadTape(path, tape, error)) << error;
    return tape;
}

// The status is 0 when a replay ends as recorded, and also when the recording was cut short and
// nothing could be checked; it is 1 when the game and the recording disagree. The initial -1 is
// neither of these.
struct Replay {
    int status = -1;
    std::string out, err;
    // Gives the last line without its newline. For "a\nbc\n" the end is 3 and the newline before
    // it is at 1, so substr(2, 2) gives "bc". With no earlier newline rfind gives npos, and npos +
    // 1 wraps to 0, so the line starts at the beginning; the length wraps back in the same way.
    // Empty output gives an empty string.
    std::string last() const {
        const auto end = out.find_last_not_of('\n');
        return out.substr(out.rfind('\n', end) + 1, end - out.rfind('\n', end));
    }
};

// Output and messages go to separate streams, so a test can compare the output byte for byte and
// still look at the complaints on their own.
Replay replay(const rec::Tape& tape, SimOptions options = {}) {
    std::ostringstream out, err;
    Replay r;
    r.status = replaySim(options, tape, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a search in it fails in the caller's own check.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Replay, TheRunnerEndsARecordingWithTheRecordedSummaryByteForByte) {
    // The second seed is above 2147483647, the largest signed 32-bit number, so a seed that went
    // through a signed type on its way to the file or back would show here.
    for (const uint32_t seed : {3u, 4000000000u}) {
        const TempFile file("replay");
        const std::string summary = recordGame(file.path, seed, 1500);
        const rec::Tape tape = load(file.path);
        EXPECT_EQ(tape.seed, seed);
        EXPECT_EQ(tape.summary, summary);
        // Setting up counts as frame 0 and has an entry of its own, so 1500 drawn frames make
        // 1501. This is also why frames[n] is frame n in the tests that change a tape.
        EXPECT_EQ(tape.frames.size(), 1501u);

        const Replay r = replay(tape);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, summary + "\n");
        // And again in the same process.
        EXPECT_EQ(replay(tape).out, r.out);
    }
}

// A run recorded through the shell, as the window records one: a pause that
// lasts on the wall clock, the level changed within it and after it. The
// pause stands where the frame waited, split where the level changed; the
// runner passes over it to the same summary, and a replay plays at the
// recorded levels.
TEST(Replay, APauseAndTheLevelAreRecordedWhereTheyHappenedAndReplayedThere) {
    const TempFile file("replay");
    kit::headless::reset();
    resetProcessState();
    kit::chooseStartupSeed(20);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    Shell shell(*app, rec::front(*app));
    shell.state.overlay = false;
    // Two steps down give the level 80 and the '-' key below gives 70. The level is set before
    // setup runs, so it must turn up on the line of frame 0.
    shell.stepVolume(-2);  // set before the run starts
    kit::headless::runSetup(shell);
    // Moves the kit's clock without running a frame, which is how time passes while the game is
    // paused.
    const auto wallPasses = [](double ms) { kit::headless::setClock(kit::headless::clock() + ms); };
    for (int frame = 1; frame <= 300; ++frame) {
        // Neither 100 nor 200 is a multiple of 9, so no wandering move lands on the two frames
        // whose lines are compared token by token below.
        if (frame % 9 == 0) shell.mouseMoved(frame % 1024, (frame * 7) % 768);
        // The level changes 1500 ms into the pause and the pause goes on for another 500 ms, so
        // the line must read P1500, the new level, P500. The move made while paused follows, ahead
        // of the frame's clock reading.
        if (frame == 100) {
            shell.keyReleased('p');
            wallPasses(1500);
            shell.keyReleased('-');
            wallPasses(500);
            shell.mouseMoved(10, 20);
            shell.keyReleased('p');
        }
        if (frame == 200) shell.keyReleased('m');
        kit::headless::runFrames(shell, 1, 1000.0 / 60.0);
    }
    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    rec::finishRecording(summary);
    rec::stop();

    const std::string text = readAll(file.path);
    EXPECT_NE(text.find("\n0 V80,0 "), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\n100 P1500 V70,0 P500 m10,20 t"), std::string::npos);
    EXPECT_NE(text.find("\n200 V70,1 t"), std::string::npos);
    // Two pause tokens and no more: the one pause is split once, and no other frame has written
    // one. The search covers the whole file, so a capital P in any other part of it would break
    // this count.
    EXPECT_EQ(std::count(text.begin(), text.end(), 'P'), 2);

    const rec::Tape tape = load(file.path);
    const Replay r = replay(tape);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), summary);

    // The same tape is now played by hand, because the runner's summary says nothing of the sound
    // level. The seed comes from the tape, and the replay starts before ofApp is made, just as the
    // recording did.
    kit::headless::reset();
    resetProcessState();
    kit::srand(tape.seed);
    rec::startReplay(tape, rec::Pace::AsFastAsDrawn);
    auto again = std::make_unique<ofApp>();
    ofBaseApp& deck = rec::front(*again);
    kit::headless::runSetup(deck);
    EXPECT_FLOAT_EQ(kit::headless::outputGain(), 0.8f);
    // At this pace each frame run here plays one recorded frame, whatever its length, so after 100
    // of them the level changed at frame 100 is in force: 70 gives a gain of 0.7.
    kit::headless::runFrames(deck, 100, 1000.0 / 60.0);
    EXPECT_FLOAT_EQ(kit::headless::outputGain(), 0.7f);
    EXPECT_FALSE(kit::paused()) << "the runner passes over a recorded pause";
    kit::headless::runFrames(deck, 100, 1000.0 / 60.0);
    // The token at frame 200 is V70,1. Its second number mutes the sound, so the gain is 0
    // although the level itself is still 70.
    EXPECT_FLOAT_EQ(kit::headless::outputGain(), 0.0f);
    rec::stop();
}

// The shell hands the game a move to the player's pointer at the start and
// after each new game (here, the countdown's after the craft is destroyed):
// recorded like any other move, so a replay, whose viewer points elsewhere,
// reaches the recorded end.
TEST(Replay, ThePointerTheShellHandsTheGameIsRecordedAndReplayedExactly) {
    const TempFile file("replay");
    kit::headless::reset();
    kit::headless::setPointer(250, 200);
    resetProcessState();
    kit::chooseStartupSeed(3);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    Shell shell(*app, rec::front(*app));
    shell.state.overlay = false;
    kit::headless::runSetup(shell);
    // This loop sends no pointer events of its own, so each move to 250,200 in the file was handed
    // over by the shell. A new game is counted when the craft, bodies[0], has a size under 1
    // before a frame and at least 1 after it.
    int newGames = 0;
    for (int frame = 1; frame <= 1800; ++frame) {
        const bool destroyed = app->bodies[0].size < 1;
        kit::headless::runFrames(shell, 1, 1000.0 / 60.0);
        newGames += destroyed && app->bodies[0].size >= 1;
    }
    // Without a new game the run would test the move at the start and nothing else, so the test
    // stops here if the craft survives.
    ASSERT_GE(newGames, 1) << "the galaxy of seed 3 destroys a craft that flies there";
    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    rec::finishRecording(summary);
    rec::stop();
    const std::string text = readAll(file.path);
    // The first move stands on frame 1 and not on frame 0, so the shell hands the pointer over
    // after setup.
    EXPECT_NE(text.find("\n1 m250,200 t"), std::string::npos) << text.substr(0, 300);
    size_t handed = 0;
    // The pattern begins and ends with a space, and two neighbouring moves would share the one
    // between them. Going on from at + 1, and not from the end of the match, still finds the
    // second.
    for (size_t at = text.find(" m250,200 "); at != std::string::npos; at = text.find(" m250,200 ", at + 1))
        ++handed;
    EXPECT_EQ(handed, 1u + static_cast<size_t>(newGames));

    const rec::Tape tape = load(file.path);
    const Replay r = replay(tape);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), summary);

    kit::headless::reset();
    // The viewer's pointer is far from the recorded 250,200. If the shell's own move reached the
    // game during a replay, the craft would steer elsewhere and the summaries would part.
    kit::headless::setPointer(900, 700);
    resetProcessState();
    kit::srand(tape.seed);
    rec::startReplay(tape, rec::Pace::AsFastAsDrawn);
    auto again = std::make_unique<ofApp>();
    again->messages.keepPosted = true;
    Shell viewer(*again, rec::front(*again));
    viewer.state.overlay = false;
    kit::headless::runSetup(viewer);
    // The same number of frames as was recorded, since the frame count goes into the summary that
    // is compared.
    kit::headless::runFrames(viewer, 1800, 1000.0 / 60.0);
    EXPECT_EQ(rec::replayProblem(), "");
    EXPECT_EQ(simSummary(*again, rec::frameCount(), false).dump(), summary);
    rec::stop();
}

TEST(Replay, ARunSteeredByTheArrowKeysReplaysToTheSameSummary) {
    // These add up to 518, 520 and 519, the numbers that the search for key tokens at the end of
    // this test uses.
    constexpr int kRight = 256 + 262, kDown = 256 + 264, kLeft = 256 + 263;
    const TempFile file("replay");
    kit::headless::reset();
    // The pointer rests in the middle of the window, and the keys push it 120 pixels from there.
    // Right gives 632,384; right and down together share the distance, 120 / sqrt(2) or about 85
    // each way, for 597,469; down alone gives 512,504; left gives 392,384. With no key held it
    // returns to 512,384.
    kit::headless::setPointer(512, 384);
    resetProcessState();
    kit::chooseStartupSeed(4);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    Shell shell(*app, rec::front(*app));
    shell.state.overlay = false;
    kit::headless::runSetup(shell);
    for (int frame = 1; frame <= 900; ++frame) {
        if (frame == 10) shell.keyPressed(kRight);
        if (frame == 200) shell.keyPressed(kDown);
        if (frame == 300) shell.keyReleased(kRight);
        if (frame == 400) shell.keyReleased(kDown);
        if (frame == 500) shell.keyPressed(kLeft);
        if (frame == 700) shell.keyReleased(kLeft);
        // The remainder adds 0, 1 or 2 ms, so the frames are uneven and the replay has to take
        // their times from the recording.
        kit::headless::runFrames(shell, 1, 1000.0 / 60.0 + frame % 3);
    }
    // A craft that never moved would also replay to the same summary, so the test first makes sure
    // that the keys had an effect.
    EXPECT_GT(std::hypot(app->galaxyOffset.x, app->galaxyOffset.y), 500.0f) << "the keys flew the craft";
    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    rec::finishRecording(summary);
    rec::stop();
    const std::string text = readAll(file.path);
    // Moves like the mouse's, out to the keys' reach and back; the keys themselves are not the game's.
    for (const char* move : {" m632,384 ", " m597,469 ", " m512,504 ", " m392,384 ", " m512,384 "})
        EXPECT_NE(text.find(move), std::string::npos) << move;
    for (const char* key : {" k518", " r518", " k520", " r520", " k519", " r519"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;

    const Replay r = replay(load(file.path));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), summary);
}

// The game does nothing with a dropped file; its name is the player's own.
TEST(Replay, ADroppedFileLeavesNoTraceInTheRecording) {
    const TempFile file("replay");
    // The file is dropped at frame 520, so the run has to be longer than that. The dropped path
    // contains a space, the character that separates tokens on a line.
    const std::string summary = recordGame(file.path, 12, 600);
    const std::string text = readAll(file.path);
    EXPECT_EQ(text.find("map"), std::string::npos);
    EXPECT_EQ(text.find(" x"), std::string::npos);
    EXPECT_EQ(text.find("tmp"), std::string::npos);
    const Replay r = replay(load(file.path));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), summary);
}

TEST(Replay, EveryNFramesGivesTheSummariesOfThoseFrames) {
    const TempFile file("replay");
    recordGame(file.path, 11, 300);
    SimOptions options;
    options.every = 100;
    const Replay r = replay(load(file.path), options);
    EXPECT_EQ(r.status, 0) << r.err;
    // Frame 300 is both a multiple of 100 and the end of the run, and is printed once: three
    // lines, not four.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
    EXPECT_NE(r.out.find("{\"frame\":100,"), std::string::npos);
    EXPECT_NE(r.out.find("{\"frame\":200,"), std::string::npos);
}

// The "is playing" answers decide only what sounds: a recording whose intro
// still played at start-up holds back the galaxy's beat and lead, and the
// world goes on the same.
TEST(Replay, SoundAnswersComeFromTheRecordingAndDecideOnlyWhatSounds) {
    const TempFile file("replay");
    const std::string summary = recordGame(file.path, 5, 200);
    rec::Tape tape = load(file.path);
    ASSERT_FALSE(tape.frames[0].tokens.empty());
    // Of the tokens of the setup frame, the p ones hold the "is playing" answers. Setting their
    // first value to 1 turns each into a yes; a token of a third kind would stop the test.
    for (rec::Token& t : tape.frames[0].tokens) {
        if (t.kind == 'V') continue;  // the level the run started at
        ASSERT_EQ(t.kind, 'p');
        t.set(0, 1);
    }

    // Replays setup alone, without a frame, and counts how often the beat is started. The window
    // size and the seed come from the tape, and the replay is stopped before returning so that the
    // next call starts afresh.
    auto plays = [](const rec::Tape& replayed) {
        kit::headless::reset(replayed.width, replayed.height);
        resetProcessState();
        kit::srand(replayed.seed);
        rec::startReplay(replayed);
        auto app = std::make_unique<ofApp>();
        kit::headless::runSetup(rec::front(*app));
        int count = 0;
        for (const auto& e : kit::headless::soundEvents())
            if (e.op == "play" && e.path.find("beat140") != std::string::npos) ++count;
        rec::stop();
        return count;
    };
    // The untouched recording starts the beat once and the changed one not at all, so the answers
    // do come from the tape and not from the kit.
    EXPECT_EQ(plays(load(file.path)), 1);
    EXPECT_EQ(plays(tape), 0);

    const Replay r = replay(tape);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.last(), summary);
}

TEST(Replay, ARecordingCutShortReplaysToItsLastWholeFrameAndSaysSo) {
    const TempFile file("replay");
    recordGame(file.path, 6, 400);
    std::string text = readAll(file.path);
    const size_t frame301 = text.find("\n301 ");
    ASSERT_NE(frame301, std::string::npos);
    // The text found is five characters long with its newline, so three characters of frame 301's
    // tokens are left. The reader has to drop that frame and keep 300 as the last whole one.
    text.resize(frame301 + 8);  // killed in the middle of frame 301
    std::istringstream in(text);
    rec::Tape tape;
    std::string error;
    ASSERT_TRUE(rec::readTape(in, "cut.rec", tape, error)) << error;

    const Replay r = replay(tape);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "sim: the recording was cut short and holds no summary; replayed its 300 whole frames, but "
              "nothing was checked\n");
    // rfind with position 0 can match at the start alone, so this asks whether the output begins
    // with the text.
    EXPECT_EQ(r.out.rfind("{\"frame\":300,", 0), 0u) << r.out;
}

TEST(Replay, ARecordingTheGameDoesNotFollowIsReportedAtItsFrame) {
    const TempFile file("replay");
    recordGame(file.path, 7, 300);
    struct Case {
        const char* what;
        void (*change)(rec::Tape&);
        std::string says;
    };
    const Case cases[] = {
        {"a value too many",
         [](rec::Tape& t) {
             // The token keeps its default value of 0, which is why the message calls it "p0". It
             // is put last, so the game has read all it needs from the frame when it is found left
             // over.
             rec::Token extra;
             extra.kind = 'p';
             t.frames[120].tokens.push_back(extra);
         },
         "frame 120: the game left \"p0\" unread"},
        {"a clock reading missing", [](rec::Tape& t) { t.frames[150].tokens.pop_back(); },
         "frame 150: the game asked for a clock reading where the recording has no more in this frame"},
        {"a pointer moved elsewhere",
         [](rec::Tape& t) {
             // Frame 9 holds the first move of recordGame. The new x stays within 0 to 1023 and no
             // token is added or lost, so the replay reads on without complaint and differs in its
             // summary at the end.
             for (rec::Token& token : t.frames[9].tokens)
                 if (token.kind == 'm') token.set(0, (token.v(0) + 300) % 1024);
         },
         "sim: the replay ends differently from the recording"},
    };
    // Each case loads the tape anew, so the changes do not add up.
    for (const Case& c : cases) {
        rec::Tape tape = load(file.path);
        c.change(tape);
        const Replay r = replay(tape);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A recording whose file is taken away logs one line and the game plays on;
// what was written up to then still replays.
TEST(Replay, ARecordingThatCanNoLongerBeWrittenStopsWithOneLineAndTheGamePlaysOn) {
    const TempFile file("replay");
    kit::headless::reset();
    resetProcessState();
    kit::chooseStartupSeed(8);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    ofBaseApp& deck = rec::front(*app);
    kit::headless::runSetup(deck);
    kit::headless::runFrames(deck, 120, 1000.0 / 60.0);  // two seconds: flushed up to 1.5 s
    // While the run lasts, its text is in the file that recordingFile names, not at file.path. At
    // 60 frames a second 1.5 seconds is about frame 90, so asking for frame 80 leaves some room.
    const std::string written = readAll(rec::recordingFile());
    ASSERT_NE(written.find("\n80 "), std::string::npos) << written;

    const std::string part = rec::recordingFile();
    // On POSIX systems a file removed while open can still be written to, so the writes alone
    // would not fail. The recording has to notice that the name is gone.
    std::remove(part.c_str());
    kit::headless::runFrames(deck, 600, 1000.0 / 60.0);
    // The frame count goes on after the recording has stopped: 120 + 600.
    EXPECT_EQ(rec::frameCount(), 720);
    int lines = 0;
    for (const auto& line : kit::headless::logLines()) {
        if (line.text.rfind("recording: ", 0) != 0) continue;
        ++lines;
        EXPECT_EQ(line.text,
                  "recording: the file \"" + part + "\" was removed; the game plays on without recording");
    }
    // There were 600 further frames in which to log the loss, so one line shows that it is not
    // repeated.
    EXPECT_EQ(lines, 1);
    rec::finishRecording("{}");

    std::istringstream in(written);
    rec::Tape tape;
    ASSERT_TRUE(rec::readTape(in, "written.rec", tape, error)) << error;
    EXPECT_GE(tape.cutAfter, 80);
    EXPECT_EQ(replay(tape).status, 0);
}

TEST(Replay, TheRunnersOwnRecordingChangesNothingAndReplaysToTheSummaryItPrinted) {
    const TempFile file("sim-record");
    SimOptions options;
    options.seed = 7;
    options.frames = 300;
    options.wander = true;
    options.wanderSeed = 3;
    options.keys = {{120, 'k'}};
    // The same run is made twice, first without and then with a recording file, so the two outputs
    // can be compared.
    std::ostringstream plain;
    ASSERT_EQ(runSim(options, {}, plain), 0);
    options.recordFile = file.path;
    std::ostringstream recorded;
    ASSERT_EQ(runSim(options, {}, recorded), 0);
    EXPECT_EQ(recorded.str(), plain.str()) << "recording the run changes nothing in it";

    const rec::Tape tape = load(file.path);
    EXPECT_EQ(tape.seed, 7u);
    EXPECT_EQ(tape.frames.size(), 301u);
    EXPECT_EQ(tape.summary + "\n", recorded.str());
    // 107 is the character code of 'k', and the r marks a key release.
    EXPECT_NE(readAll(file.path).find(" r107 "), std::string::npos) << "the k key is in the recording";
    const Replay r = replay(tape);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, recorded.str());
}

// A file at the recording's place is replaced by a finished recording or not
// at all: the run goes to a name of its own beside it until it ends.
TEST(Replay, ARecordingReplacesAnExistingFileOnlyWhenTheRunEnds) {
    const TempFile file("replay");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // recording opens.
    std::ofstream(file.path) << "an earlier run\n";
    kit::headless::reset();
    resetProcessState();
    kit::chooseStartupSeed(9);
    kit::openWindow(1024, 768, kit::WindowMode::Windowed, "test");
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    const std::string part = rec::recordingFile();
    // The temporary name is the full path with an ending added, so it lies in the same folder as
    // the file it will replace.
    EXPECT_EQ(part.rfind(file.path + ".part-", 0), 0u) << part;
    rec::startRecording();
    auto app = std::make_unique<ofApp>();
    ofBaseApp& deck = rec::front(*app);
    kit::headless::runSetup(deck);
    kit::headless::runFrames(deck, 120, 1000.0 / 60.0);
    EXPECT_EQ(readAll(file.path), "an earlier run\n");
    // The head of the file gives the format and the seed, so the seed has to be chosen before this
    // point.
    EXPECT_EQ(readAll(part).rfind("orrery-drift recording 2\nseed 9\n", 0), 0u);

    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    rec::finishRecording(summary);
    EXPECT_FALSE(std::ifstream(part).good()) << "the temporary name is gone";
    const rec::Tape tape = load(file.path);
    EXPECT_EQ(tape.summary, summary);
    EXPECT_EQ(replay(tape).status, 0);
    rec::stop();
}

TEST(Replay, ARecordingThatNeverStartedLeavesNothingBehind) {
    const TempFile file("replay");
    std::ofstream(file.path) << "an earlier run\n";
    std::string error;
    ASSERT_TRUE(rec::openRecording(file.path, error)) << error;
    const std::string part = rec::recordingFile();
    // The temporary file exists as soon as the recording is opened, before startRecording, so a
    // run given up in between has to call cancelRecording to remove it.
    EXPECT_TRUE(std::ifstream(part).good());
    rec::cancelRecording();
    EXPECT_FALSE(std::ifstream(part).good());
    EXPECT_EQ(readAll(file.path), "an earlier run\n");
    rec::stop();
}

TEST(Replay, ARecordingIsNeverWrittenOverADeviceOrAFolder) {
    // Both paths exist, and the refusal goes by their kind: a device and a folder are not regular
    // files. Opening fails at once, so there is nothing to cancel afterwards.
    for (const std::string path : {"/dev/null", "/tmp"}) {
        std::string error;
        EXPECT_FALSE(rec::openRecording(path, error)) << path;
        EXPECT_EQ(error, "cannot write recording \"" + path + "\" (not a regular file)");
    }
}
