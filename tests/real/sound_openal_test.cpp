// The sound player on OpenAL Soft, heard through its loopback device: the mix
// is rendered offline, so a test reads exactly what a speaker would get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/audio_loopback.h"
#include "kit/kit.h"
#include "support/temp_file.h"
#include "support/wav_fixture.h"

namespace {

// Drives ofSoundPlayer through loading, playing, looping, volume changes and stopping, and judges
// it by the samples the mixer then delivers. The fixture writes short WAV files, makes their
// folder the data folder and opens a loopback device. From there the mix moves on by the frames a
// test renders, not by the wall clock, so the lengths of successive render calls add up to a
// position in the sound. The device and the data folder are shared state, which is why each test
// puts both back. The last test does without the fixture, to see players with no device open.
constexpr int kRate = 44100;

class OpenAlSound : public ::testing::Test {
protected:
    TempFolder folder{"openal-sound-test"};

    void SetUp() override {
        // A steady level is easy to read back: 0.25 for a fifth of a second.
        testsupport::writeWav(folder.path / "sounds/level.wav", 0.2, 0.25);
        testsupport::writeWav(folder.path / "sounds/tone.wav", 0.2, 0.5, 440);
        testsupport::writeGarbageWav(folder.path / "sounds/garbage.wav");
        kit::setDataFolder(folder.path.string());
        // A skip here keeps the test body from running, but TearDown still runs and resets the
        // data folder.
        if (!kit::audio::openLoopbackDevice(kRate)) GTEST_SKIP() << "OpenAL Soft without loopback rendering";
    }
    void TearDown() override {
        kit::audio::closeDevice();
        kit::setDataFolder("");
    }

    // Renders the next stretch of the mix; returns the left channel.
    static std::vector<float> render(double seconds) {
        // Frames per channel: 0.05 s gives 2205 frames, so 4410 interleaved floats.
        const int frames = static_cast<int>(seconds * kRate);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        kit::audio::renderLoopback(stereo.data(), frames);
        std::vector<float> left(static_cast<size_t>(frames));
        for (size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
        return left;
    }

    // Peak of the samples in [from, to), with to cut to the length. A from at or past the end
    // gives 0, so a check for silence needs a start inside the stretch.
    static float loudest(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
        float top = 0;
        for (size_t i = from; i < std::min(to, s.size()); ++i) top = std::max(top, std::fabs(s[i]));
        return top;
    }
};

TEST_F(OpenAlSound, APlayedSoundIsHeardAndThenEnds) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/tone.wav"));
    EXPECT_TRUE(loudest(render(0.05)) == 0.0f) << "nothing before play";
    player.play();
    EXPECT_TRUE(player.isPlaying());
    const auto heard = render(0.1);
    EXPECT_GT(loudest(heard), 0.2f);
    const auto after = render(0.2);
    // The first 0.1 s used up half of the 0.2 s tone. The other half fills the first 4410 of these
    // 8820 frames, so the second half must be exactly silent.
    EXPECT_EQ(loudest(after, after.size() / 2), 0.0f);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(OpenAlSound, AStoppedSoundFadesQuicklyToSilence) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/level.wav"));
    player.setLoop(true);
    player.play();
    const float level = loudest(render(0.05));
    ASSERT_GT(level, 0.1f);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    const auto after = render(0.1);
    // No jump from full level to nothing between two frames: OpenAL Soft
    // glides the gain down over its next mixing step, then silence.
    float largestStep = std::fabs(after[0] - level);
    for (size_t i = 1; i < after.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(after[i] - after[i - 1]));
    EXPECT_LT(largestStep, 0.5f * level);
    EXPECT_LT(loudest(after, static_cast<size_t>(0.05 * kRate)), 1e-4f);
    kit::soundUpdate();
    EXPECT_LT(loudest(render(0.05)), 1e-4f);
}

TEST_F(OpenAlSound, ALoopingSoundKeepsSoundingPastItsLength) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/tone.wav"));
    player.setLoop(true);
    player.play();
    render(0.6);  // three times its length
    kit::soundUpdate();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GT(loudest(render(0.1)), 0.2f);
    player.setLoop(false);  // the pass under way ends, then silence
    // 0.6 s and 0.1 s put the sound halfway through its fourth pass, which ends at 0.8 s; this
    // stretch runs to 0.95 s.
    render(0.25);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(loudest(render(0.05)), 0.0f);
}

TEST_F(OpenAlSound, MultiPlayOverlapsOtherwisePlayRestarts) {
    for (const bool multiPlay : {true, false}) {
        SCOPED_TRACE(multiPlay ? "multi-play" : "single");
        ofSoundPlayer player;
        // The constant level makes two plays add up to exactly double wherever each has got to;
        // with a tone the sum would depend on their phases.
        ASSERT_TRUE(player.load("sounds/level.wav"));
        player.setMultiPlay(multiPlay);
        player.play();
        // Leaves out the first 441 frames, 10 ms, so that the start of the sound does not count.
        const float one = loudest(render(0.05), 441);
        player.play();
        // The earlier play, when stopped, fades out over the first few milliseconds.
        const auto both = render(0.1);
        // Measures from 0.06 s to 0.1 s of this stretch. The first play is then 0.11 to 0.15 s
        // into its 0.2 s, so it still sounds if it was not stopped.
        const float level = loudest(both, static_cast<size_t>(0.06 * kRate));
        if (multiPlay) {
            EXPECT_NEAR(level, 2 * one, 0.05f * one);
        } else {
            EXPECT_NEAR(level, one, 0.05f * one);
        }
        player.unload();
        // Lets what remains of this player die away before the next round measures its own level.
        render(0.05);
    }
}

TEST_F(OpenAlSound, VolumeAndUnloadChangeWhatIsPlaying) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/level.wav"));
    player.setLoop(true);
    player.play();
    const float full = loudest(render(0.05), 441);
    player.setVolume(0.5f);
    EXPECT_NEAR(loudest(render(0.1), static_cast<size_t>(0.06 * kRate)), 0.5f * full, 0.02f * full);
    player.unload();
    EXPECT_FALSE(player.isPlaying());
    // Renders past the fade and drops it, so that the check below hears only what should be
    // silence.
    render(0.06);
    EXPECT_LT(loudest(render(0.05)), 1e-4f);
}

TEST_F(OpenAlSound, AFileThatDoesNotLoadLeavesASilentPlayer) {
    for (const char* file : {"sounds/missing.wav", "sounds/garbage.wav"}) {
        SCOPED_TRACE(file);
        ofSoundPlayer player;
        EXPECT_FALSE(player.load(file));
        EXPECT_FALSE(player.isLoaded());
        player.play();
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(loudest(render(0.05)), 0.0f);
    }
}

TEST_F(OpenAlSound, ManyOverlappingPlaysAreServedAndReclaimed) {
    ofSoundPlayer player;
    ASSERT_TRUE(player.load("sounds/tone.wav"));
    player.setMultiPlay(true);
    // Nothing is rendered between these calls, so no play can finish and make room for a later
    // one.
    for (int i = 0; i < 200; ++i) player.play();
    EXPECT_TRUE(player.isPlaying());
    render(0.3);
    kit::soundUpdate();
    EXPECT_FALSE(player.isPlaying());
    player.play();
    EXPECT_TRUE(player.isPlaying());
}

// Without a sound card the game plays on in silence and says so once.
TEST(OpenAlNoDevice, PlayersStillBehaveAndReportNothingPlaying) {
    TempFolder folder("openal-no-device-test");
    testsupport::writeWav(folder.path / "sounds/tone.wav", 0.2, 0.5, 440);
    kit::setDataFolder(folder.path.string());
    // Drops a device an earlier test may have left open.
    kit::audio::closeDevice();
    ofSoundPlayer player;
    EXPECT_TRUE(player.load("sounds/tone.wav"));
    // Asked after the load, so that a device opened on the way is noticed too. The skip leaves the
    // test at once, so the cleanup has to come before it.
    if (kit::audio::deviceOpen()) {
        kit::audio::closeDevice();
        kit::setDataFolder("");
        GTEST_SKIP() << "this machine has a sound device";
    }
    EXPECT_TRUE(player.isLoaded());
    player.setLoop(true);
    player.play();
    EXPECT_FALSE(player.isPlaying());
    player.setVolume(0.3f);
    player.stop();
    kit::soundUpdate();
    player.unload();
    kit::audio::closeDevice();
    kit::setDataFolder("");
}

}  // namespace
