// The sound player's rules on the headless device: voices last as long as
// their sound on the headless clock, and every operation is recorded.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/temp_file.h"
#include "support/wav_fixture.h"

namespace {

using kit::headless::SoundEvent;

// Gives each test a new folder of sounds and a headless device in its starting state. Time passes
// only when a test moves the clock, so the lengths can be checked to within milliseconds without
// waiting.
class SoundPlayer : public ::testing::Test {
protected:
    TempFolder folder{"sound-player-test"};

    // The data folder is set last, once the files are there; the tests then load by paths relative
    // to it, such as "sounds/long.wav".
    void SetUp() override {
        kit::headless::reset();
        // One second and a quarter second, at 44.1 kHz and at 22.05 kHz.
        testsupport::writeWav(folder.path / "sounds/long.wav", 1.0, 0.5, 440);
        testsupport::writeWav(folder.path / "sounds/short.wav", 0.25, 0.5, 660, 22050);
        // Exists but cannot be loaded, unlike a missing file; both failures are tested.
        testsupport::writeGarbageWav(folder.path / "sounds/garbage.wav");
        kit::setDataFolder(folder.path.string());
    }
    // The data folder and the headless state are shared by all tests in the process. This runs
    // before the `folder` member is destroyed, so the kit no longer points into it by then.
    void TearDown() override {
        kit::setDataFolder("");
        kit::headless::reset();
    }

    // Players are told apart by address, not by file. A player made in a later loop pass may get
    // the same address, so tests that loop call `reset` first to drop the earlier events. The
    // result is a copy, in the order recorded.
    static std::vector<SoundEvent> eventsOf(const ofSoundPlayer& player, const std::string& op) {
        std::vector<SoundEvent> found;
        for (const auto& e : kit::headless::soundEvents())
            if (e.player == &player && e.op == op) found.push_back(e);
        return found;
    }
};

TEST_F(SoundPlayer, NonLoopingSoundEndsAfterItsLengthLoopingOneGoesOn) {
    ofSoundPlayer once, looping;
    ASSERT_TRUE(once.load("sounds/long.wav"));
    ASSERT_TRUE(looping.load("sounds/short.wav"));
    looping.setLoop(true);
    once.play();
    looping.play();
    // 990 ms is just short of the one-second sound, and the next step to 1010 ms is just past it.
    // The looping sound is in its fourth pass of 250 ms by now.
    kit::headless::advanceClock(990);
    EXPECT_TRUE(once.isPlaying());
    kit::headless::advanceClock(20);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looping.isPlaying());
    // The answers must be the same before and after the update: `isPlaying` follows the clock by
    // itself.
    kit::soundUpdate();
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looping.isPlaying());
}

TEST_F(SoundPlayer, LoadReplacesAndStopsTurnsMultiPlayOffKeepsTheSettings) {
    ofSoundPlayer player;
    // All four settings are made before anything is loaded. Three outlast both loads; multi-play
    // is off again after the first.
    player.setVolume(0.3f);
    player.setLoop(true);
    player.setSpeed(2.0f);
    player.setMultiPlay(true);
    ASSERT_TRUE(player.load("sounds/long.wav"));
    EXPECT_FALSE(player.getMultiPlay());
    player.play();
    ASSERT_TRUE(player.isPlaying());

    ASSERT_TRUE(player.load("sounds/short.wav"));
    // The player was sounding when the new file came in, and loading does not start the new one.
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.getMultiPlay());
    EXPECT_FLOAT_EQ(player.getVolume(), 0.3f);
    EXPECT_TRUE(player.getLoop());
    EXPECT_FLOAT_EQ(player.getSpeed(), 2.0f);
    EXPECT_EQ(player.path(), "sounds/short.wav");
}

TEST_F(SoundPlayer, SpeedShortensWhatPlaysNext) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/long.wav"));
    // Set before `play`: at double speed 1000 ms of sound lasts 500 ms, so the checks fall at 490
    // and 510 ms.
    player.setSpeed(2.0f);
    player.play();
    kit::headless::advanceClock(490);
    EXPECT_TRUE(player.isPlaying());
    kit::headless::advanceClock(20);
    EXPECT_FALSE(player.isPlaying());
}

// Play restarts from the beginning unless multi-play is on and looping off:
// after a second play 600 ms into a one-second sound, it sounds until 1600 ms
// (a restart) or until 1600 ms with the first voice ending at 1000 (overlap).
TEST_F(SoundPlayer, PlayRestartsOrOverlapsByMultiPlayAndLooping) {
    struct Case {
        bool multiPlay, loop;
        bool overlapping;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false},
                         Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "multiPlay " << c.multiPlay << " loop " << c.loop);
        // Voices are counted over the whole device and events by address, so anything left from
        // the previous case would spoil both counts.
        kit::headless::reset();
        ofSoundPlayer player;
        ASSERT_TRUE(player.load("sounds/long.wav"));
        player.setLoop(c.loop);
        player.setMultiPlay(c.multiPlay);
        player.play();
        kit::headless::advanceClock(600);
        player.play();
        const auto plays = eventsOf(player, "play");
        ASSERT_EQ(plays.size(), 2u);
        // 1 records a play that started a voice; a play on an empty player is recorded with 0.
        EXPECT_EQ(plays[1].value, 1.0f);
        // A restart replaces the first voice, while an overlap adds one. Looping rules out the
        // overlap even with multi-play on.
        EXPECT_EQ(kit::headless::soundingVoices(), c.overlapping ? 2 : 1);
        kit::headless::advanceClock(500);  // 1100 ms: the first voice alone would have ended
        EXPECT_TRUE(player.isPlaying());
        player.setLoop(false);             // the pass under way plays on to its end
        // The second play began at 600 ms and ends at 1600 ms in all four cases, so the checks at
        // 1580 and 1620 ms stand on either side of it.
        kit::headless::advanceClock(480);  // 1580
        EXPECT_TRUE(player.isPlaying());
        kit::headless::advanceClock(40);  // 1620
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(SoundPlayer, OverlappingPlaysEachRunTheirLength) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/short.wav"));
    player.setMultiPlay(true);
    // Plays start at 0, 100, 200, 300 and 400 ms and end 250 ms later each. With the clock at 500
    // ms the first three, ending at 250, 350 and 450 ms, are over.
    for (int i = 0; i < 5; ++i) {
        player.play();
        kit::headless::advanceClock(100);
    }
    EXPECT_EQ(kit::headless::soundingVoices(), 2);  // started at 300 and 400 ms
    kit::soundUpdate();
    // The last play started at 400 ms and lasts 250 ms.
    kit::headless::setClock(640);
    EXPECT_TRUE(player.isPlaying());
    // `setClock` takes a time, not a step: the last voice ends at 650 ms, between the two checks.
    kit::headless::setClock(660);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundPlayer, StopAndUnloadSilenceTheSound) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/long.wav"));
    player.setLoop(true);
    player.play();
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.isLoaded());
    // Started again so that `unload` has a sounding voice to silence. `stop` kept the file, so no
    // new load is needed.
    player.play();
    player.unload();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isLoaded());
    // Without a file, `play` does nothing but must not fail.
    player.play();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundPlayer, AFileThatDoesNotLoadIsLoggedAndLeavesThePlayerEmpty) {
    // A file that is not there, one that is not a sound, and a folder: three ways to fail with the
    // same message.
    for (const std::string file : {"sounds/missing.wav", "sounds/garbage.wav", "sounds"}) {
        SCOPED_TRACE(file);
        kit::headless::reset();
        ofSoundPlayer player;
        ASSERT_TRUE(player.load("sounds/long.wav"));
        player.play();
        EXPECT_FALSE(player.load(file));
        EXPECT_FALSE(player.isLoaded());
        EXPECT_FALSE(player.isPlaying());  // the earlier sound stopped too
        player.play();
        EXPECT_FALSE(player.isPlaying());

        const auto& logs = kit::headless::logLines();
        // One line exactly: the failed load logs, while the play on the empty player after it adds
        // nothing.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].level, kit::LogLevel::Error);
        EXPECT_EQ(logs[0].text, "loadSound(): could not load \"" + file + "\"");
        // The last event is taken because the successful load and play at the start of the pass
        // are recorded as well.
        EXPECT_EQ(eventsOf(player, "load").back().value, 0.0f);
        EXPECT_EQ(eventsOf(player, "play").back().value, 0.0f);
    }
}

TEST_F(SoundPlayer, EveryOperationIsRecordedInOrderWithItsPlayerAndFile) {
    ofSoundPlayer a, b;
    a.load("sounds/long.wav");
    b.load("sounds/short.wav");
    a.setVolume(0.5f);
    a.setLoop(true);
    a.play();
    b.setMultiPlay(true);
    b.setSpeed(1.5f);
    a.stop();
    a.unload();

    struct Expected {
        const char* op;
        const ofSoundPlayer* player;
        const char* path;
        float value;
    };
    // The value depends on the operation: 1 for a load or play that worked or a switch turned on,
    // the number itself for volume and speed, 0 for stop and unload. The unload event still
    // carries the path of the file it let go.
    const std::vector<Expected> expected{
        {"load", &a, "sounds/long.wav", 1},      {"load", &b, "sounds/short.wav", 1},
        {"volume", &a, "sounds/long.wav", 0.5f}, {"loop", &a, "sounds/long.wav", 1},
        {"play", &a, "sounds/long.wav", 1},      {"multiplay", &b, "sounds/short.wav", 1},
        {"speed", &b, "sounds/short.wav", 1.5f}, {"stop", &a, "sounds/long.wav", 0},
        {"unload", &a, "sounds/long.wav", 0}};
    const auto& events = kit::headless::soundEvents();
    // Stops the test before the loop could index past the end, and also shows that no operation
    // records an extra event, such as a stop within `unload`.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].op, expected[i].op);
        EXPECT_EQ(events[i].player, expected[i].player);
        EXPECT_EQ(events[i].path, expected[i].path);
        EXPECT_FLOAT_EQ(events[i].value, expected[i].value);
    }
    kit::headless::clearSoundEvents();
    EXPECT_TRUE(kit::headless::soundEvents().empty());
}

// Values outside the range are clamped, not refused: 1.7 becomes 1 and -0.2 becomes 0. This works
// with no file loaded.
TEST_F(SoundPlayer, VolumeStaysWithinZeroAndOne) {
    ofSoundPlayer player;
    player.setVolume(1.7f);
    EXPECT_FLOAT_EQ(player.getVolume(), 1.0f);
    player.setVolume(-0.2f);
    EXPECT_FLOAT_EQ(player.getVolume(), 0.0f);
}

}  // namespace
