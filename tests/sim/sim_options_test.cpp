/*
 * Checks how the runner's command line and its pointer files are turned into options and moves,
 * and what is said when they cannot be. parseSimArgs takes the arguments without a program name
 * and returns one object holding both the options and an error text, which stays empty when the
 * input is good. readPointerPath reads moves from a stream and uses the file name it is given in
 * its messages, while loadPointerPath opens the file itself. Both return false on failure and
 * explain it through the error argument.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(SimOptions, DefaultsRunTenSecondsAtSixtyFramesASecond) {
    const SimArgs parsed = parseSimArgs({});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.seed, 1u);
    EXPECT_EQ(parsed.options.frames, 600);
    // 600 frames of 1000 / 60 ms make the 10,000 ms of the test's name.
    EXPECT_DOUBLE_EQ(parsed.options.frameMs, 1000.0 / 60.0);
    EXPECT_FALSE(parsed.options.wander);
    EXPECT_TRUE(parsed.options.pointerFile.empty());
    // Zero stands for "not asked for": the parser refuses --every 0, so it cannot be confused with
    // a value from the command line.
    EXPECT_EQ(parsed.options.every, 0);
    EXPECT_FALSE(parsed.options.bodies);
    EXPECT_FALSE(parsed.options.sounds);
}

TEST(SimOptions, ReadsEveryOptionInBothSpellings) {
    const SimArgs parsed =
        parseSimArgs({"--seed", "4294967295", "--frames=1200", "--frame-ms", "33.5", "--wander=9", "--key",
                      "10:f", "--key=20:space", "--key", "30:70", "--key", "40:7", "--every", "100",
                      "--bodies", "--pretty", "--draws", "--sounds"});
    ASSERT_EQ(parsed.error, "");
    const SimOptions& o = parsed.options;
    // The largest seed that fits in 32 bits; a signed conversion on the way would spoil it.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.frames, 1200);
    EXPECT_DOUBLE_EQ(o.frameMs, 33.5);
    EXPECT_TRUE(o.wander);
    EXPECT_EQ(o.wanderSeed, 9u);
    ASSERT_EQ(o.keys.size(), 4u);
    EXPECT_EQ(o.keys[0].frame, 10);
    EXPECT_EQ(o.keys[0].key, 'f');
    EXPECT_EQ(o.keys[1].key, ' ');
    EXPECT_EQ(o.keys[2].key, 70);   // a code of two or more digits
    EXPECT_EQ(o.keys[3].key, '7');  // one character is the character
    EXPECT_EQ(o.every, 100);
    EXPECT_TRUE(o.bodies);
    EXPECT_TRUE(o.pretty);
    EXPECT_TRUE(o.draws);
    EXPECT_TRUE(o.sounds);

    EXPECT_TRUE(parseSimArgs({"--help"}).options.help);
    // A negative seed is the same 32 bits as the game reads them.
    EXPECT_EQ(parseSimArgs({"--seed", "-1"}).options.seed, 4294967295u);
    // --every may go with --replay, since it changes what is printed and not the run. The options
    // that shape the run, such as --seed and --frames, are refused beside it below.
    EXPECT_EQ(parseSimArgs({"--replay", "run.rec", "--every", "60"}).options.replayFile, "run.rec");
    EXPECT_EQ(parseSimArgs({"--pointer", "path.txt"}).options.pointerFile, "path.txt");
}

TEST(SimOptions, RefusesBadInputNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Several cases sit just past a limit: seeds run from -2147483648 to 4294967295, and 65536 is
    // one more than 16 bits hold. The clock limit applies to the whole run: 100000000000 ms is
    // allowed for one frame, but not for the default 600, and 200000000 frames of 6000 ms make
    // 1.2e12, above 1099511627776.
    const Case cases[] = {
        {{"--sede", "3"}, "unknown option \"--sede\""},
        {{"frames"}, "unknown option \"frames\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-2147483649"}, "--seed: \"-2147483649\""},
        {{"--seed", "4294967296"}, "--seed: \"4294967296\""},
        {{"--seed", "12abc"}, "--seed: \"12abc\""},
        {{"--frames", "-5"}, "--frames: \"-5\""},
        {{"--frames", ""}, "--frames: \"\""},
        {{"--frame-ms", "0"}, "--frame-ms: \"0\""},
        {{"--frame-ms", "nan"}, "--frame-ms: \"nan\""},
        {{"--frame-ms", "inf"}, "--frame-ms: \"inf\""},
        // Nothing the runner would write and then refuse to replay.
        {{"--frame-ms", "1e308"}, "--frame-ms: \"1e308\" is not a number above 0 and at most 1099511627776"},
        {{"--frame-ms", "100000000000"}, "the run's clock would pass 1099511627776 ms"},
        {{"--frames", "200000000", "--frame-ms", "6000"}, "the run's clock would pass"},
        {{"--key", "5:99999999"}, "--key: \"5:99999999\" is not FRAME:KEY"},
        {{"--key", "5:65536"}, "--key: \"5:65536\""},
        {{"--seed", "\x1b]0;title\a"}, "--seed: \"\\x1b]0;title\\x07\""},
        {{"--every", "0"}, "--every: \"0\""},
        {{"--key", "12"}, "--key: \"12\" is not FRAME:KEY"},
        {{"--key", "x:f"}, "--key: \"x:f\""},
        {{"--key", "-1:f"}, "--key: \"-1:f\""},
        {{"--key", "5:"}, "--key: \"5:\""},
        {{"--key", "5:ab"}, "--key: \"5:ab\""},
        {{"--wander", "w"}, "--wander: \"w\""},
        {{"--pointer"}, "--pointer needs a file name"},
        {{"--pointer", "a", "--wander", "1"}, "cannot be combined"},
        {{"--bodies=yes"}, "--bodies takes no value"},
        {{"--sounds=1"}, "--sounds takes no value"},
        {{"--replay"}, "--replay needs a file name"},
        {{"--replay", "run.rec", "--seed", "3"}, "--replay and --seed cannot be combined"},
        {{"--replay=run.rec", "--frames", "3"}, "--replay and --frames cannot be combined"},
        {{"--key", "5:k", "--replay", "run.rec"}, "--replay and --key cannot be combined"},
    };
    for (const Case& c : cases) {
        const SimArgs parsed = parseSimArgs(c.args);
        // Looks for part of the message, so the wording around it may change, but the option and
        // the value at fault must be named.
        EXPECT_NE(parsed.error.find(c.says), std::string::npos)
            << "args " << testing::PrintToString(c.args) << " gave: " << parsed.error;
    }
}

TEST(SimOptions, PointerPathSkipsCommentsAndBlankLines) {
    // Besides the comment and the blank lines, the text has a line of spaces and a tab, a Windows
    // line ending and a plus sign. Positions may lie outside the window, as -20 and 900 do.
    std::istringstream in("# a glide to the right\n1 512 384\n\n  \t\n2 600 384\r\n+3 -20 900\n");
    std::vector<PointerMove> moves;
    std::string error;
    ASSERT_TRUE(readPointerPath(in, "path.txt", moves, error)) << error;
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[1].frame, 2);
    EXPECT_EQ(moves[1].x, 600);
    EXPECT_EQ(moves[2].frame, 3);
    EXPECT_EQ(moves[2].x, -20);
    EXPECT_EQ(moves[2].y, 900);
}

TEST(SimOptions, MalformedPointerPathNamesTheFileAndLine) {
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"1 2 3\n4 5\n", 2},
        {"1 2 3\n\n# c\n7 8 9 10\n", 4},
        {"x 1 2\n", 1},
        {"1 2 3\n-4 5 6\n", 2},
        {"1 2.5 3\n", 1},
        {"1 2 99999999999\n", 1},
        {"1 1048577 0\n", 1},
        {"1 0 -1048577\n", 1},
        {"1 2 3\n2 3 4\n3 4 y\n", 3},
        {"1 2 3\n1 \x1b[2J 3\n", 2},
        {"1 2 3\n" + std::string(5000, '1') + "\n", 2},
        {std::string(1 << 20, '\0'), 1},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<PointerMove> moves;
        std::string error;
        EXPECT_FALSE(readPointerPath(in, "walk.txt", moves, error)) << c.text.substr(0, 100);
        EXPECT_NE(error.find("\"walk.txt\" line " + std::to_string(c.line) + ":"), std::string::npos)
            << error;
        // Shown short, and nothing in it a terminal acts on.
        EXPECT_LT(error.size(), 400u) << error;
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // comparison. A newline is below 0x20 too, so the error has to be a single line.
        for (const char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
    }
}

TEST(SimOptions, PointerPathsReadToTheirLastLineWithOrWithoutANewline) {
    // The first text ends without a newline and the last with a blank line; both must give two
    // moves, no more and no fewer. Frames may be skipped, as from 1 to 4.
    for (const std::string text : {"1 2 3\r\n4 5 6", "1 2 3\n4 5 6\n", "1 2 3\n\n4 5 6\n\n"}) {
        std::istringstream in(text);
        std::vector<PointerMove> moves;
        std::string error;
        ASSERT_TRUE(readPointerPath(in, "walk.txt", moves, error)) << error;
        ASSERT_EQ(moves.size(), 2u) << text;
        EXPECT_EQ(moves[1].frame, 4);
        EXPECT_EQ(moves[1].y, 6);
    }
}

TEST(SimOptions, UnreadablePointerFileIsNamed) {
    std::vector<PointerMove> moves;
    std::string error;
    EXPECT_FALSE(loadPointerPath("/nonexistent/walk.txt", moves, error));
    EXPECT_EQ(error, "cannot read pointer file \"/nonexistent/walk.txt\" (No such file or directory)");
    // This device can be opened and gives bytes without end, so it has to be refused by its kind
    // before any reading, or the call would not return.
    EXPECT_FALSE(loadPointerPath("/dev/zero", moves, error));
    EXPECT_EQ(error, "cannot read pointer file \"/dev/zero\" (not a regular file)");
}
