// The generated sound set beside the test program: every file the game names
// is there, in the format the player reads, loops are whole bars and meet
// without a seam, nothing comes near clipping, every stem is its own, and
// the generator gives the same bytes again. (How it sounds is measured in
// soundcheck_test.cpp.)
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/temp_file.h"
#include "support/wav_fixture.h"

namespace {

// The integer division comes out even: 44100 * 60 / 140 is 18900 frames a beat, and four beats
// make the bar. A tempo that does not divide evenly would be rounded down here, and the whole-bar
// check would then measure against a bar that is too short.
constexpr int kBarFrames = 44100 * 60 / 140 * 4;  // 75600: one bar at 140 BPM

struct Sound {
    SF_INFO info{};
    std::vector<short> samples;
};

// False means that the file could not be opened or gave fewer frames than its header promises.
// Pass a new Sound each time: libsndfile expects the format field to be zero when it opens a file
// for reading. The file is closed before the count is judged, so both outcomes release it.
bool readSound(const std::string& name, Sound& sound) {
    SNDFILE* file = sf_open(kit::dataPath(name).c_str(), SFM_READ, &sound.info);
    if (file == nullptr) return false;
    // Samples are interleaved, so a stereo file needs two values per frame, while sf_readf_short
    // counts in frames.
    sound.samples.resize(static_cast<size_t>(sound.info.frames * sound.info.channels));
    const sf_count_t got = sf_readf_short(file, sound.samples.data(), sound.info.frames);
    sf_close(file);
    return got == sound.info.frames;
}

struct Family {
    std::string kind;  // what the files are, for messages and loudness groups
    std::string prefix;
    int first, last;  // numbers; first > last: a single file named prefix alone
    bool loop;
};

// Built on the first call and shared by the tests after that. The ranges add up to 178 files: 63
// beats, 5 kicks, 52 basses, 49 leads, 4 explore sounds and 5 single files.
const std::vector<Family>& families() {
    static const std::vector<Family> all{{"intro", "sounds/introVORNAL.wav", 1, 0, false},
                                         {"beat", "sounds/beat140", 1, 63, true},
                                         {"kick", "sounds/kicker", 1, 5, true},
                                         {"bass", "sounds/bassDB0", 0, 51, false},
                                         {"lead", "sounds/synthLead0", 1, 49, false},
                                         {"calm", "sounds/leaving1.wav", 1, 0, false},
                                         {"explore", "sounds/explore", 1, 4, false},
                                         {"hush", "sounds/hush.wav", 1, 0, false},
                                         {"hush", "sounds/hush2.wav", 1, 0, false},
                                         {"touch", "sounds/medtouch.wav", 1, 0, false}};
    return all;
}

// Numbers are added without padding, so the zero that ends some prefixes stays in front of two
// digits as well: the leads run from synthLead01.wav to synthLead049.wav.
std::vector<std::string> namesOf(const Family& f) {
    if (f.first > f.last) return {f.prefix};
    std::vector<std::string> names;
    for (int n = f.first; n <= f.last; ++n) names.push_back(f.prefix + std::to_string(n) + ".wav");
    return names;
}

double seconds(const Sound& s) { return static_cast<double>(s.info.frames) / s.info.samplerate; }

// Compares neighbours inside [from, to), so a range of fewer than two samples gives 0. Neighbours
// follow each other in time only in a mono file. The subtraction is done in int, so a jump from
// -32768 to 32767 does not overflow.
int largestStep(const Sound& s, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::abs(s.samples[i] - s.samples[i - 1]));
    return largest;
}

TEST(SoundSet, EveryNamedFileIsSixteenBitPcmAt44100WithSafePeaks) {
    // 32767 * 0.8913 is cut to 29203, the largest sample value allowed.
    const int peakLimit = static_cast<int>(32767 * std::pow(10.0, -1.0 / 20));  // -1 dBFS
    for (const Family& f : families()) {
        for (const std::string& name : namesOf(f)) {
            SCOPED_TRACE(name);
            Sound s;
            ASSERT_TRUE(readSound(name, s));
            EXPECT_EQ(s.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            EXPECT_EQ(s.info.samplerate, 44100);
            EXPECT_TRUE(s.info.channels == 1 || s.info.channels == 2);
            int top = 0;
            for (const short v : s.samples) top = std::max(top, std::abs(static_cast<int>(v)));
            EXPECT_LE(top, peakLimit);
            EXPECT_GT(top, 32767 / 100) << "audible";
        }
    }
}

TEST(SoundSet, LoopsAreWholeBarsAndMeetWithoutASeam) {
    for (const Family& f : families()) {
        if (!f.loop) continue;
        for (const std::string& name : namesOf(f)) {
            SCOPED_TRACE(name);
            Sound s;
            ASSERT_TRUE(readSound(name, s));
            // With one channel, frames and samples are the same count, and the first and last
            // samples belong to the same waveform. The seam check below relies on both.
            ASSERT_EQ(s.info.channels, 1);
            EXPECT_EQ(s.info.frames % kBarFrames, 0);
            const auto bars = s.info.frames / kBarFrames;
            EXPECT_TRUE(bars == 1 || bars == 2 || bars == 4) << bars << " bars";
            // The step from the last frame back to the first is no bigger
            // than the steps of the waveform right around it.
            const size_t n = s.samples.size();
            const int seam = std::abs(s.samples.front() - s.samples.back());
            const int around = std::max(largestStep(s, 0, 64), largestStep(s, n - 64, n));
            // The 8 leaves room where the wave is almost flat at both ends. With a largest nearby
            // step of 100 the seam may be 208; with 0 it may still be 8.
            EXPECT_LE(seam, 2 * around + 8);
        }
    }
}

TEST(SoundSet, OneShotsStartAndEndSoftlyAndHaveTheirLengths) {
    struct Length {
        std::string kind;
        double shortest, longest;  // seconds
    };
    // A bar lasts about 1.714 seconds, so a lead must run from about 27.4 to 29.4 seconds and a
    // bass from about 0.86 to 4.43.
    const double bar = kBarFrames / 44100.0;
    const std::map<std::string, Length> lengths{{"intro", {"intro", 10, 20}},
                                                {"bass", {"bass", 0.5 * bar, 2 * bar + 1}},
                                                {"lead", {"lead", 16 * bar, 16 * bar + 2}},
                                                {"calm", {"calm", 4 * bar, 20}},
                                                {"explore", {"explore", 0.3, 2}},
                                                {"hush", {"hush", 0.1, 1}},
                                                {"touch", {"touch", 0.1, 1}}};
    for (const Family& f : families()) {
        if (f.loop) continue;
        // A kind missing from the table makes at() throw, so a new one-shot family needs a row in
        // it too.
        const Length& want = lengths.at(f.kind);
        for (const std::string& name : namesOf(f)) {
            SCOPED_TRACE(name);
            Sound s;
            ASSERT_TRUE(readSound(name, s));
            EXPECT_GE(seconds(s), want.shortest);
            EXPECT_LE(seconds(s), want.longest);
            EXPECT_LE(std::abs(s.samples.front()), 64);
            EXPECT_LE(std::abs(s.samples.back()), 64);
        }
    }
}

TEST(SoundSet, EveryFileIsItsOwn) {
    // The set holds whole sample vectors and compares them value by value, so a repeat is found
    // even when it has another name.
    std::set<std::vector<short>> distinct;
    size_t named = 0;
    for (const Family& f : families()) {
        for (const std::string& name : namesOf(f)) {
            Sound s;
            ASSERT_TRUE(readSound(name, s)) << name;
            EXPECT_TRUE(distinct.insert(s.samples).second) << name << " repeats another file";
            ++named;
        }
    }
    EXPECT_EQ(distinct.size(), named);
}

// A file that cannot be opened gives an empty string, which then shows up as a difference from any
// file with content.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundSet, TheGeneratorWritesTheSameBytesAgain) {
    // The generator is found from the running program's own location, so the test does not depend
    // on the working directory.
    const auto programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto generator = programFolder.parent_path() / "tools" / "soundgen";
    ASSERT_TRUE(std::filesystem::exists(generator)) << generator;
    TempFolder again("soundgen-again");
    const std::string command = generator.string() + " " + again.path.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(again.path)) {
        const auto name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(bytesOf(entry.path()), bytesOf(kit::dataPath("sounds/" + name)));
        ++compared;
    }
    // The loop above sees only what the generator wrote. The count is what reveals a named file it
    // left out.
    size_t named = 0;
    for (const Family& f : families()) named += namesOf(f).size();
    EXPECT_EQ(compared, named) << "the generator writes exactly the files the game names";
}

}  // namespace
