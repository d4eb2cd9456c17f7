#include "kit/recording.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace rec = kit::recording;

namespace {

const std::string kHeader = "orrery-drift recording 1\nseed 42\nwindow 1024 768 windowed\n";

bool read(const std::string& text, rec::Tape& tape, std::string& error) {
    std::istringstream in(text);
    return rec::readTape(in, "run.rec", tape, error);
}

}  // namespace

TEST(RecordingFormat, EveryKindOfValueReadsBackAsWritten) {
    rec::Frame frame;
    frame.number = 7;
    auto add = [&frame](char kind, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
        rec::Token t;
        t.kind = kind;
        t.v[0] = a, t.v[1] = b, t.v[2] = c;
        frame.tokens.push_back(t);
    };
    add('s', 800, 600);
    add('m', -5, 900);
    add('d', 10, 20, 1);
    add('b', 10, 20, 2);
    add('u', 11, 21, 2);
    add('k', 102);
    add('r', 102);
    add('z', 800, 600);
    add('t', 123456789012);
    add('p', 1);
    add('S', 1280, 1024);
    rec::Token drop;
    drop.kind = 'x';
    drop.files = {"/home/pat/my map,1.png", "50%.wav", "é"};
    frame.tokens.push_back(drop);

    const std::string line = rec::formatFrame(frame);
    EXPECT_EQ(line.find(' ', line.find('x')), std::string::npos) << "names travel without spaces: " << line;

    rec::Tape tape;
    std::string error;
    std::string text = kHeader + "0\n";
    for (int n = 1; n < 7; ++n) text += std::to_string(n) + " t" + std::to_string(n) + "\n";
    text += line + "\nsummary {\"frame\":7}\n";
    ASSERT_TRUE(read(text, tape, error)) << error;
    ASSERT_EQ(tape.frames.size(), 8u);
    EXPECT_EQ(tape.seed, 42u);
    EXPECT_EQ(tape.width, 1024);
    EXPECT_FALSE(tape.fullscreen);
    EXPECT_EQ(tape.summary, "{\"frame\":7}");
    EXPECT_EQ(tape.cutAfter, -1);
    EXPECT_EQ(rec::formatFrame(tape.frames[7]), line);
    ASSERT_EQ(tape.frames[7].tokens.back().files.size(), 3u);
    EXPECT_EQ(tape.frames[7].tokens.back().files[0], "/home/pat/my map,1.png");
    EXPECT_EQ(tape.frames[7].tokens.back().files[1], "50%.wav");
    EXPECT_EQ(tape.frames[7].tokens.back().files[2], "é");
}

TEST(RecordingFormat, ARecordingCutShortKeepsItsWholeFrames) {
    struct Case {
        std::string text;
        int64_t lastFrame;
    };
    const Case cases[] = {
        {kHeader + "0 p0\n1 t16\n2 t3", 1},     // killed while writing a frame
        {kHeader + "0 p0\n1 t16\n2 t33\n", 2},  // ended before the summary
        {kHeader + "0 p0\n1 t16\nsumm", 1},     // cut in the summary
        {kHeader + "0\n", 0},
    };
    for (const Case& c : cases) {
        rec::Tape tape;
        std::string error;
        ASSERT_TRUE(read(c.text, tape, error)) << error;
        EXPECT_EQ(tape.cutAfter, c.lastFrame) << c.text;
        EXPECT_EQ(static_cast<int64_t>(tape.frames.size()), c.lastFrame + 1);
        EXPECT_EQ(tape.summary, "");
    }
}

TEST(RecordingFormat, AFaultNamesItsLine) {
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"", "line 1: the file is empty"},
        {"\x7f"
         "ELF\x01\x02\n",
         "line 1: not a recording of this game"},
        {"orrery-drift recording 2\nseed 1\n", "line 1: format version 2 is not one this game reads (1)"},
        {"orrery-drift recording 1\n", "line 2: the recording ends before its seed and window lines"},
        {"orrery-drift recording 1\nseed -1\nwindow 1024 768 windowed\n0\n", "line 2: expected \"seed N\""},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 0 windowed\n0\n", "line 3: expected \"window"},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 768 large\n0\n", "line 3:"},
        {kHeader + "1 t5\n", "line 4: expected frame 0, got \"1 t5\""},
        {kHeader + "0\n1 t5\n3 t9\n", "line 6: expected frame 2"},
        {kHeader + "0\n1 t5 q7\n", "line 5: frame 1 has a malformed value \"q7\""},
        {kHeader + "0\n1 t5,6\n", "line 5: frame 1 has a malformed value \"t5,6\""},
        {kHeader + "0\n1 t-5\n", "malformed value \"t-5\""},
        {kHeader + "0\n1 p2\n", "malformed value \"p2\""},
        {kHeader + "0\n1 m5\n", "malformed value \"m5\""},
        {kHeader + "0\n1 t5  t6\n", "malformed value \"\""},
        {kHeader + "0\n1 x%4\n", "malformed value \"x%4\""},
        {kHeader + "summary {}\n", "line 4: the summary comes before the start-up line"},
        {kHeader + "0\nsummary [1]\n", "line 5: expected \"summary {...}\""},
        {kHeader + "0\nsummary {}\n1 t5\n", "line 6: nothing may follow the summary"},
    };
    for (const Case& c : cases) {
        rec::Tape tape;
        std::string error;
        EXPECT_FALSE(read(c.text, tape, error)) << c.text;
        EXPECT_EQ(error.rfind("recording \"run.rec\" line ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos)
            << "for " << testing::PrintToString(c.text) << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(RecordingFormat, AMissingFileIsNamed) {
    rec::Tape tape;
    std::string error;
    EXPECT_FALSE(rec::loadTape("/nonexistent/run.rec", tape, error));
    EXPECT_EQ(error, "cannot read recording \"/nonexistent/run.rec\"");
}
