/*
 * Feeds hand-written recordings to the reader and checks either the tape that comes out or the
 * message that refuses them. Most cases go from a string through `readTape`, and accepted frames
 * are often turned back into text with `formatFrame`, so a round trip is judged by comparing
 * lines. The last tests go through `loadTape` with real paths, where the kind and size of the file
 * are checked before its text. Expected messages are matched word for word in part or whole, so
 * rewording an error or moving a limit means changing the cases here too.
 */
#include "kit/recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "support/temp_file.h"

namespace rec = kit::recording;

namespace {

const std::string kHeader = "orrery-drift recording 1\nseed 42\nwindow 1024 768 windowed\n";

// Used for inputs of up to 1.2 million characters, hence the single allocation up front.
std::string repeated(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The name "run.rec" is only a label for messages; no such file is opened. The tape and error
// belong to the caller, who can look at both after a failure.
bool read(const std::string& text, rec::Tape& tape, std::string& error) {
    std::istringstream in(text);
    return rec::readTape(in, "run.rec", tape, error);
}

}  // namespace

TEST(RecordingFormat, EveryKindOfValueReadsBackAsWritten) {
    rec::Frame frame;
    frame.number = 7;
    // Fills all three number slots whatever the kind. A kind that takes fewer leaves the rest at
    // 0, and the writer must not print them: a clock reading comes out as "t5", never "t5,0,0".
    auto add = [&frame](char kind, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
        rec::Token t;
        t.kind = kind;
        t.set(0, a), t.set(1, b), t.set(2, c);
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
    add('P', 2850);
    add('V', 70, 1);
    add('s', 0, 0);  // a minimised window
    add('m', -1048576, 1048576);
    add('k', 65535);

    // Formatted before any reading, so it can be placed in the text as frame 7 and later serve as
    // the expected result.
    const std::string line = rec::formatFrame(frame);

    rec::Tape tape;
    std::string error;
    std::string text = kHeader + "0\n";
    // The reader accepts only consecutive frame numbers, so frames 1 to 6 fill the gap before
    // frame 7. Their clock readings, 1 to 6, stay below the 123456789012 that follows, as the
    // clock may not go back.
    for (int n = 1; n < 7; ++n) text += std::to_string(n) + " t" + std::to_string(n) + "\n";
    text += line + "\nsummary {\"frame\":7}\n";
    ASSERT_TRUE(read(text, tape, error)) << error;
    // Frames 0 to 7; the start-up line counts as a frame although it holds no values here.
    ASSERT_EQ(tape.frames.size(), 8u);
    EXPECT_EQ(tape.seed, 42u);
    EXPECT_EQ(tape.width, 1024);
    EXPECT_FALSE(tape.fullscreen);
    EXPECT_EQ(tape.summary, "{\"frame\":7}");
    // -1 means the recording reached its summary; a cut one holds the number of its last whole
    // frame instead.
    EXPECT_EQ(tape.cutAfter, -1);
    // Comparing the formatted text covers kind, numbers and order of all sixteen values at once.
    EXPECT_EQ(rec::formatFrame(tape.frames[7]), line);
}

// Older builds wrote dropped files' names; such recordings still replay, and
// the names go no further than the reader.
TEST(RecordingFormat, DroppedFilesOfOlderRecordingsAreReadAndLeftOut) {
    rec::Tape tape;
    std::string error;
    // Commas separate the names in an "x" value, so a comma inside a name is written %2C and a
    // percent sign %25. The bare "x" at the end, with no names at all, must be accepted as well.
    ASSERT_TRUE(read(kHeader + "0\n1 t5 s900,700 x/home/pat/my%20map%2C1.png,50%25.wav t6 x\nsummary {}\n",
                     tape, error))
        << error;
    ASSERT_EQ(tape.frames.size(), 2u);
    // Both "x" values are gone and the others keep their order.
    EXPECT_EQ(rec::formatFrame(tape.frames[1]), "1 t5 s900,700 t6");
}

// A line counts as whole only once its newline is there. Reading a cut recording succeeds, and
// `cutAfter` tells how far it got.
TEST(RecordingFormat, ARecordingCutShortKeepsItsWholeFrames) {
    struct Case {
        std::string text;
        int64_t lastFrame;
    };
    // The first two cases differ by what ends frame 2. "2 t3" without a newline could be the start
    // of "2 t33", so it is dropped and frame 1 is the last. With the newline it is kept. An
    // unfinished "summ" is dropped in the same way instead of being reported as a fault.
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
        // Frames are numbered from 0, so a last frame of 1 means two frames are held.
        EXPECT_EQ(static_cast<int64_t>(tape.frames.size()), c.lastFrame + 1);
        EXPECT_EQ(tape.summary, "");
    }
}

TEST(RecordingFormat, AFaultNamesItsLine) {
    struct Case {
        std::string text;
        // A part of the message that must appear somewhere in it; the common beginning is checked
        // separately for every case.
        std::string says;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x7f"
    // followed directly by "E" would be read as one escape. Texts of null bytes use the count
    // constructor, as a plain literal would end at the first null. The two long-line cases hit
    // different limits: 400000 times "p0 " is 1200000 bytes, over 1024 KB, while 65537 times " p0"
    // is only about 192 KB and so fails on the number of values.
    const Case cases[] = {
        {"", "line 1: the file is empty"},
        {"\x7f"
         "ELF\x01\x02\n",
         "line 1: not a recording of this game"},
        {"orrery-drift recording 3\nseed 1\n",
         "line 1: format version 3 is not one this game reads (1 to 2)"},
        {"orrery-drift recording 0\nseed 1\n",
         "line 1: format version 0 is not one this game reads (1 to 2)"},
        {"orrery-drift recording 1\n", "line 2: the recording ends before its seed and window lines"},
        {"orrery-drift recording 1\nseed -1\nwindow 1024 768 windowed\n0\n", "line 2: expected \"seed N\""},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 0 windowed\n0\n", "line 3: the window"},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 768\n0\n", "line 3: expected \"window"},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 768 large\n0\n", "line 3:"},
        {kHeader + "1 t5\n", "line 4: expected frame 0, got \"1 t5\""},
        {kHeader + "0\n1 t5\n3 t9\n", "line 6: expected frame 2"},
        {kHeader + "0\n1 t5 q7\n", "line 5: frame 1 has a malformed value \"q7\""},
        {kHeader + "0\n1 t5,6\n", "line 5: frame 1 has a malformed value \"t5,6\""},
        {kHeader + "0\n1 t-5\n",
         "line 5: frame 1 has a clock reading (ms, never decreasing) out of bounds: \"t-5\""},
        {kHeader + "0\n1 p2\n", "an \"is playing\" answer (0 or 1) out of bounds: \"p2\" (0 to 1)"},
        {kHeader + "0\n1 m5\n", "malformed value \"m5\""},
        {kHeader + "0\n1 t5  t6\n", "malformed value \"\""},
        {kHeader + "0\n1 x%4\n", "malformed value \"x%4\""},
        {kHeader + "summary {}\n", "line 4: the summary comes before the start-up line"},
        {kHeader + "0\nsummary [1]\n", "line 5: expected \"summary {...}\""},
        {kHeader + "0\nsummary {}\n1 t5\n", "line 6: nothing may follow the summary"},
        {kHeader + "0\nsummary {}\n1 t", "line 6: nothing may follow the summary"},
        // Sizes the game would build fonts and worlds for.
        {"orrery-drift recording 1\nseed 1\nwindow 1024 100000 windowed\n0\n",
         "line 3: the window \"window 1024 100000 windowed\" is not 1 to 16384 pixels each way"},
        {"orrery-drift recording 1\nseed 1\nwindow 16385 768 windowed\n0\n", "line 3: the window"},
        {"orrery-drift recording 1\nseed 1\nwindow 1024 99999999999 windowed\n0\n", "line 3:"},
        {kHeader + "0\n1 t5 s4294967295,4294967295\n",
         "line 5: frame 1 has a window size out of bounds: \"s4294967295,4294967295\" (0 to 16384, 0 to "
         "16384)"},
        {kHeader + "0\n1 t5 S800,16385\n",
         "line 5: frame 1 has a window size after a full-screen switch out"},
        {kHeader + "0\n1 z-1,5 t5\n", "a window resize out of bounds"},
        {kHeader + "0\n1 m1048577,0\n", "a pointer move out of bounds"},
        {kHeader + "0\n1 d1,2,8\n", "a pointer drag out of bounds: \"d1,2,8\" (-1048576 to 1048576, "},
        {kHeader + "0\n1 b1,2,-1\n", "a button press out of bounds"},
        {kHeader + "0\n1 u1,2,9\n", "a button release out of bounds"},
        {kHeader + "0\n1 k65536\n", "a key press out of bounds"},
        {kHeader + "0\n1 r-3\n", "a key release out of bounds"},
        {kHeader + "0\n1 P-1\n", "a paused stretch (ms) out of bounds: \"P-1\" (0 to 1099511627776)"},
        {kHeader + "0\n1 P1099511627777\n", "a paused stretch (ms) out of bounds"},
        {kHeader + "0\n1 V101,0\n",
         "the master level (0 to 100) and mute (0 or 1) out of bounds: \"V101,0\""},
        {kHeader + "0\n1 V50,2\n", "the master level (0 to 100) and mute (0 or 1) out of bounds"},
        {kHeader + "0\n1 V-1,0\n", "out of bounds"},
        {kHeader + "0\n1 V50\n", "frame 1 has a malformed value \"V50\""},
        {kHeader + "0\n1 P5,5\n", "frame 1 has a malformed value \"P5,5\""},
        {kHeader + "0\n1 m99999999999999999999,0\n", "malformed value"},
        // Clock readings: never back, and exact in every unit the kit converts to.
        {kHeader + "0\n1 t1099511627777\n", "a clock reading (ms, never decreasing) out of bounds"},
        {kHeader + "0\n1 t9300000000000\n", "line 5: frame 1 has a clock reading"},
        {kHeader + "0\n1 t50 t50\n2 t51 t49\n",
         "line 6: frame 2 has a clock reading \"t49\" before the one "
         "before it (51)"},
        // Text a terminal would act on is shown escaped.
        {"orrery-drift recording 1\nseed \x1b]0;owned\x07\x1b[2J\rx\n",
         "line 2: expected \"seed N\" (0 to 4294967295), got \"seed \\x1b]0;owned\\x07\\x1b[2J\\x0dx\""},
        {kHeader + "0\n1 t5 q\x9b"
                   "31m\n",
         "malformed value \"q\\x9b31m\""},
        {kHeader + "0\n1 t5 q\xc2\x9b"
                   "31m\n",
         "malformed value \"q\\xc2\\x9b31m\""},
        {kHeader + "0\n1 t5 q\xe2\x80\xa6\n", "malformed value \"q\xe2\x80\xa6\""},  // an ellipsis is kept
        // However long the file's text, the message is short.
        {kHeader + "0\n1 t" + std::string(5000, '7') + "\n",
         "malformed value \"t" + std::string(59, '7') + "...\""},
        {std::string(3 << 20, '\0'), "line 1: not a recording of this game: \"\\x00\\x00"},
        {std::string(100, '\0') + "\n", "line 1: not a recording of this game: \"\\x00\\x00"},
        {kHeader + "0\n1 " + repeated("p0 ", 400000) + "\n", "line 5: a line longer than 1024 KB"},
        {kHeader + "0\n1" + repeated(" p0", 65537) + "\n", "line 5: frame 1 holds more than 65536 values"},
    };
    for (const Case& c : cases) {
        rec::Tape tape;
        std::string error;
        // Some inputs run to megabytes, so only their first 200 characters are printed on a
        // failure.
        EXPECT_FALSE(read(c.text, tape, error)) << c.text.substr(0, 200);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("recording \"run.rec\" line ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos)
            << "for " << testing::PrintToString(c.text.substr(0, 200)) << ": " << error;
        // Holds for the 3 MB input too: quoted text is cut after 60 source characters, and an
        // escaped one takes four characters, so it adds about 240 at most.
        EXPECT_LT(error.size(), 400u) << error;
        // The cast matters where `char` is signed: the bytes of the ellipsis, which the message
        // keeps, would be negative there and fail the comparison with 0x20.
        for (const char ch : error)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f)
                << testing::PrintToString(error);
    }
}

// Every bound lets a real recording's values through at its edge.
TEST(RecordingFormat, ValuesAtTheirBoundsAreRead) {
    rec::Tape tape;
    std::string error;
    // Frame 1 puts values at the ends of their ranges, frame 2 has the largest clock reading and
    // paused stretch, and frame 3 holds exactly 65536 values, one fewer than the count refused
    // above. The repeated "t0 t0" shows that equal clock readings are allowed. There is no
    // summary, which does not stop the reading.
    const std::string text =
        "orrery-drift recording 1\nseed 4294967295\nwindow 16384 1 fullscreen\n0\n1 t0 t0 "
        "m-1048576,1048576 d-1048576,-1048576,7 b1048576,1048576,0 u0,0,7 k0 r65535 z16384,0 S0,16384 s1,1 "
        "p1 "
        "P0 V0,0 V100,1\n2 "
        "t1099511627776 p0 P1099511627776\n3" +
        repeated(" p0", 65536) + "\n";
    ASSERT_TRUE(read(text, tape, error)) << error;
    EXPECT_EQ(tape.seed, 4294967295u);
    EXPECT_EQ(tape.width, 16384);
    EXPECT_EQ(tape.height, 1);
    EXPECT_TRUE(tape.fullscreen);
    EXPECT_EQ(tape.frames.size(), 4u);
    // 1 << 40 is 1099511627776, more than 32 bits can hold, so a narrower store would show here.
    EXPECT_EQ(tape.frames[2].tokens[0].v(0), int64_t{1} << 40);
    // Held packed, every number comes back as it was.
    for (size_t i = 1; i < 3; ++i) {
        // The leading newline ties the search to the start of a line, and the + 1 steps over it.
        // Frame 0 is left out of the loop: its line has no space after the number and would not be
        // found.
        const size_t start = text.find("\n" + std::to_string(i) + " ") + 1;
        EXPECT_EQ(rec::formatFrame(tape.frames[i]), text.substr(start, text.find('\n', start) - start));
    }
    EXPECT_EQ(tape.frames[3].tokens.size(), 65536u);
}

// A recording's frames are held in memory for its replay: one that would
// take more than a few times its own size (frames with nothing in them, by
// the hundred thousand) is refused as it is read, in one line, long before
// memory runs short; real play takes well under that.
TEST(RecordingFormat, WhatItHoldsInMemoryIsBoundedByTheFilesSize) {
    // The same header but for the version, 2, the newest the reader accepts.
    std::string text = "orrery-drift recording 2\nseed 1\nwindow 1024 768 windowed\n";
    // An empty frame costs at most seven bytes of text, about 2.7 MB for them all, yet each still
    // needs a frame in memory. That ratio is what gets the text refused.
    for (int frame = 0; frame < 400000; ++frame) text += std::to_string(frame) + "\n";
    rec::Tape tape;
    std::string error;
    EXPECT_FALSE(read(text, tape, error));
    EXPECT_NE(error.find("holds more frames and values than a recording of its size may"), std::string::npos)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The same frames with the clock readings and answers the game asks for are read.
    std::string real = "orrery-drift recording 2\nseed 1\nwindow 1024 768 windowed\n";
    // With three clock readings and an answer, the last frames take 37 bytes each instead of
    // seven, so the same number of frames fits the allowance. The clock tops out at 6399984, well
    // within an `int`.
    for (int frame = 0; frame < 400000; ++frame) {
        const std::string clock = " t" + std::to_string(frame * 16);
        real += std::to_string(frame) + clock + clock + clock + " p0\n";
    }
    EXPECT_TRUE(read(real, tape, error)) << error;
    // The tape is the one the refused reading used, so frames left over from it would push this
    // count too high.
    EXPECT_EQ(tape.frames.size(), 400000u);
}

// What is not a recording file is refused before a byte of it is read, so
// nothing waits on a pipe or reads a device without end.
TEST(RecordingFormat, OnlyARegularFileOfBoundedSizeIsRead) {
    const TempFolder dir("recordings");
    // Nobody ever writes to this pipe, so a plain open for reading would wait for ever and hang
    // the test.
    const std::string fifo = dir.file("fifo.rec");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse files: their size costs no disk.
    const std::string huge = dir.file("huge.rec");
    // 200 MB is under the 256 MB limit, so this file passes the size check and must be refused by
    // its content: null bytes without a single newline.
    const std::string oneLine = dir.file("one-line.rec");
    for (const auto& [path, size] : {std::pair{huge, off_t{1} << 30}, std::pair{oneLine, off_t{200} << 20}}) {
        // `truncate` needs an existing file, so an empty one is made first.
        std::ofstream{path}.close();
        ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
    }
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"/nonexistent/run.rec",
         "cannot read recording \"/nonexistent/run.rec\" (No such file or directory)"},
        {"/dev/zero", "recording \"/dev/zero\" is not a regular file"},
        {dir.path.string(), "recording \"" + dir.path.string() + "\" is not a regular file"},
        {fifo, "recording \"" + fifo + "\" is not a regular file"},
        {huge, "recording \"" + huge + "\" is 1024 MB, more than the 256 MB a recording may hold"},
        {oneLine, "recording \"" + oneLine + "\" line 1: not a recording of this game: \"" +
                      repeated("\\x00", 60) + "...\""},
    };
    for (const Case& c : cases) {
        rec::Tape tape;
        std::string error;
        EXPECT_FALSE(rec::loadTape(c.path, tape, error)) << c.path;
        // The whole message is compared here, not a part. A file refused by kind or size has no
        // line number in it; only the one that was read does.
        EXPECT_EQ(error, c.error);
    }
}

// The escape sequence in the name would clear a terminal if printed raw. File names are therefore
// escaped like quoted text from a recording.
TEST(RecordingFormat, AFileNameIsShownEscaped) {
    rec::Tape tape;
    std::string error;
    EXPECT_FALSE(rec::loadTape("/nonexistent/\x1b[2Jrun.rec", tape, error));
    EXPECT_EQ(error, "cannot read recording \"/nonexistent/\\x1b[2Jrun.rec\" (No such file or directory)");
}
