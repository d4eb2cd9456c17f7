// The video's timeline: every recorded frame once, at its recorded time on a
// grid of 60 frames a second.
#include "kit/capture/video_timeline.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kit::capture::recordedFrameTimes;
using kit::capture::videoSlots;

// One row for videoSlots: the slot at each index belongs to the time at the same index, so both
// lists have the same length. Slots count sixtieths of a second from the first time, which lands
// in slot 0 whatever its value.
struct SlotCase {
    const char* what;
    std::vector<uint64_t> times;  // ms
    std::vector<int64_t> slots;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter by
// its description instead of as raw bytes.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

class VideoSlots : public ::testing::TestWithParam<SlotCase> {};

// The expected slots follow from rounding the time since the first frame to the nearest sixtieth,
// then moving up to one past the slot before if that is taken. With 500, 504, 508 and 600 ms, the
// offsets give 0, 0.24, 0.48 and 6, which round to 0, 0, 0 and 6 and become 0, 1, 2 and 6.
TEST_P(VideoSlots, PlaceEachFrameOnceAtItsRecordedTime) {
    EXPECT_EQ(videoSlots(GetParam().times), GetParam().slots) << GetParam().what;
}

// Test names may hold only letters, digits and underscores and must be unique, so the generator
// uses the index and leaves the description to the failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoSlots,
    ::testing::Values(
        SlotCase{"a steady 60 fps, clock in whole ms, from a late start",
                 {2143, 2160, 2176, 2193, 2210, 2226},
                 {0, 1, 2, 3, 4, 5}},
        SlotCase{"a run slowed to 30 fps keeps each frame on for two slots",
                 {1000, 1033, 1067, 1100},
                 {0, 2, 4, 6}},
        SlotCase{"frames closer than a slot still get one each", {500, 504, 508, 600}, {0, 1, 2, 6}},
        SlotCase{"a stall of half a second leaves a gap", {0, 17, 517, 533}, {0, 1, 31, 32}},
        SlotCase{"a frame without a clock of its own keeps the last time", {100, 100, 133}, {0, 1, 2}},
        SlotCase{"no frames", {}, {}}),
    [](const ::testing::TestParamInfo<SlotCase>& info) { return "Case" + std::to_string(info.index); });

struct TimesCase {
    const char* what;
    std::vector<uint64_t> recorded;  // ms
    std::vector<uint64_t> video;     // ms from the first frame
};

void PrintTo(const TimesCase& c, std::ostream* os) { *os << c.what; }

class VideoTimes : public ::testing::TestWithParam<TimesCase> {};

// Each gap is measured from the reading just before it, cut to kLongestFrameMs and added to a
// running total; a step back adds nothing. In 5000, 5017, 17, 34 the third frame stays at 17, and
// the fourth adds 34 - 17 to reach 34.
TEST_P(VideoTimes, FollowTheRecordedClockWithLongGapsShortened) {
    EXPECT_EQ(kit::capture::videoTimes(GetParam().recorded), GetParam().video) << GetParam().what;
}

constexpr uint64_t kLongest = kit::capture::kLongestFrameMs;
// 2^40 ms, far past 32 bits, so the case built on it also shows that sums and differences keep
// their full width.
constexpr uint64_t kReaderBound = uint64_t{1} << 40;

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoTimes,
    ::testing::Values(
        TimesCase{"a steady run from a late start", {2143, 2160, 2176}, {0, 17, 33}},
        TimesCase{"a stall within the bound keeps its length", {0, 17, 1517, 1533}, {0, 17, 1517, 1533}},
        TimesCase{"a gap of exactly the bound is kept", {0, 17, 17 + kLongest}, {0, 17, 17 + kLongest}},
        TimesCase{"an hour's gap is shortened, the frames after it keep their pace",
                  {1000, 1017, 3601017, 3601034},
                  {0, 17, 17 + kLongest, 34 + kLongest}},
        TimesCase{"gaps as long as a recording may claim, again and again",
                  {0, kReaderBound / 2, kReaderBound, kReaderBound + 16},
                  {0, kLongest, 2 * kLongest, 2 * kLongest + 16}},
        TimesCase{"a clock that steps back stands still", {5000, 5017, 17, 34}, {0, 17, 17, 34}},
        TimesCase{"no frames", {}, {}}),
    [](const ::testing::TestParamInfo<TimesCase>& info) { return "Case" + std::to_string(info.index); });

// Five recorded frames give four times, since frame 0 is dropped. Of several readings in a frame
// the first counts, so frame 1 gives 2143 and not 2144; frame 3 has no reading and repeats 2160.
TEST(RecordedFrameTimes, AreEachFramesFirstClockReadingWithoutTheStartUpFrame) {
    std::istringstream file(
        "orrery-drift recording 1\n"
        "seed 12\n"
        "window 1024 768 windowed\n"
        "0 p0\n"
        "1 t2143 t2144\n"
        "2 m5,6 t2160 t2161\n"
        "3 m7,8\n"
        "4 t2193\n");
    kit::recording::Tape tape;
    std::string error;
    ASSERT_TRUE(kit::recording::readTape(file, "test", tape, error)) << error;
    EXPECT_EQ(recordedFrameTimes(tape), (std::vector<uint64_t>{2143, 2160, 2160, 2193}));
}

// A clock may start anywhere up to the reader's bound; the video starts with
// the first frame all the same, without a lead-in of nothing.
TEST(RecordedFrameTimes, StartAtTheFirstFrameHoweverFarOffTheFirstReading) {
    struct Case {
        const char* what;
        const char* frames;
        std::vector<uint64_t> times;
    };
    // Frames before the first reading take that reading's value, not 0, which would put a huge gap
    // in front of it. A reading in the start-up frame alone doesn't count, so the frames after it
    // stay at 0.
    for (const Case& c : {
             Case{"read in the first frame",
                  "0 p0\n1 t1000000000000\n2 t1000000000017\n",
                  {1000000000000, 1000000000017}},
             Case{"first read in the third frame",
                  "0 p0\n1 m5,6\n2 p0\n3 t1000000000000\n4 t1000000000017\n",
                  {1000000000000, 1000000000000, 1000000000000, 1000000000017}},
             Case{"read at the start-up frame only", "0 t1000000000000\n1 m5,6\n2 m7,8\n", {0, 0}},
             Case{"never read", "0 p0\n1 m5,6\n2 m7,8\n", {0, 0}},
         }) {
        std::istringstream file(std::string("orrery-drift recording 1\nseed 12\nwindow 1024 768 windowed\n") +
                                c.frames);
        kit::recording::Tape tape;
        std::string error;
        ASSERT_TRUE(kit::recording::readTape(file, "test", tape, error)) << c.what << ": " << error;
        const auto times = recordedFrameTimes(tape);
        EXPECT_EQ(times, c.times) << c.what;
        const auto slots = videoSlots(times);
        // Calling back() on an empty vector is undefined, so this check has to end the test first.
        ASSERT_FALSE(slots.empty()) << c.what;
        // Slots rise strictly from 0, so a last slot of size - 1 leaves no room for a gap. In the
        // third-frame case the times round to 0, 0, 0 and 1, and are pushed on to 0, 1, 2 and 3.
        EXPECT_EQ(slots.back(), static_cast<int64_t>(slots.size()) - 1)
            << c.what << ": frames a sixtieth apart, each in the slot after the one before";
    }
}

}  // namespace
