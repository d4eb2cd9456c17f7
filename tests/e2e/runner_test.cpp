// The headless runner run as a script would run it: the keys whose effect a
// screenshot cannot show (k in a star system, l, space on a dead craft), and
// its refusal of bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using nlohmann::json;

// A run of seed 2 with wander path 2: in a star system at frame 600, the
// craft destroyed from frame 1000 to 1200 (checked below, not assumed).
std::vector<std::string> wanderRun(int64_t frames, const std::vector<std::string>& extra = {}) {
    // The options shared by each wander run; extra goes after them, so two runs built here with
    // the same frames differ only by what extra adds.
    std::vector<std::string> argv{
        simPath(), "--seed", "2", "--wander", "2", "--frames", std::to_string(frames)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

// Runs the program and parses its standard output as a single JSON document. A failed run is
// reported through EXPECT, because ASSERT returns without a value and cannot be used in a function
// that returns one. Output that is not JSON makes json::parse throw, which ends the calling test
// as a failure.
json runJson(const std::vector<std::string>& argv) {
    // Starts at a value that is not success, so a status that never gets set cannot pass for 0.
    int code = -1;
    const std::string out = capture(argv, &code, 120s);
    EXPECT_EQ(code, 0);
    return json::parse(out);
}

TEST(Runner, KLinesTheCreaturesOfAStarSystemUpAndStopsTheirBirths) {
    const json plain = runJson(wanderRun(600, {"--bodies"}));
    const json keyed = runJson(wanderRun(600, {"--bodies", "--key", "600:k"}));
    ASSERT_FALSE(plain["inGalaxy"].get<bool>());

    // Share of the creatures near the line y = 100 that have stopped giving birth.
    auto lined = [](const json& summary) {
        // Counts bodies with a team above 0, and among them those that pass both checks. The bound
        // on y is strict: 129.9 is on the line, 130 is not.
        int creatures = 0, onLine = 0;
        for (const json& body : summary["bodies"]) {
            if (body["team"].get<int>() <= 0) continue;
            ++creatures;
            const double y = body["pos"][1].get<double>();
            if (std::abs(y - 100.0) < 30.0 && !body["canBirth"].get<bool>()) ++onLine;
        }
        return std::pair{creatures, onLine};
    };
    const auto [before, beforeOnLine] = lined(plain);
    const auto [after, afterOnLine] = lined(keyed);
    ASSERT_GE(before, 50);
    // Lining up must be the key's doing, so few may be there without it. The division drops the
    // remainder: of 50 creatures, 50 / 4 = 12, so at most 11 may be on the line.
    EXPECT_LT(beforeOnLine, before / 4);
    // One world step after the key: each still within a step of (200 + i, 100).
    EXPECT_GE(afterOnLine * 100, after * 95) << afterOnLine << " of " << after;
    const json& bodies = keyed["bodies"];
    // The target x comes from the place in the whole bodies array, so skipped bodies still advance
    // i: the body at index 7 is expected at 207, give or take 30. Creatures that can still give
    // birth are passed over, since the check above lets 5 in 100 be off the line.
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (bodies[i]["team"].get<int>() <= 0 || bodies[i]["canBirth"].get<bool>()) continue;
        EXPECT_NEAR(bodies[i]["pos"][0].get<double>(), 200.0 + static_cast<double>(i), 30.0) << "Body " << i;
    }
}

TEST(Runner, SpaceRestartsOnlyADeadCraftAndTheNewGameUndoesL) {
    // Alive at frame 600: the space bar changes nothing at all.
    int code = -1;
    // The output is kept as raw text rather than parsed, so a difference in a single character of
    // the summary shows.
    const std::string alive = capture(wanderRun(601), &code, 120s);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(capture(wanderRun(601, {"--key", "600:space"})), alive);

    const json dead = runJson(wanderRun(1001, {"--key", "10:l"}));
    // The rest rests on a dead craft: with a live one the space bar does nothing, as the runs
    // above show, and no restart could be expected.
    ASSERT_LT(dead["craft"]["size"].get<int>(), 1) << "the craft was expected to be destroyed by frame 1000";
    EXPECT_EQ(dead["volumes"]["main"].get<double>(), 0.0);
    EXPECT_EQ(dead["volumes"]["drum"].get<double>(), 0.0);

    // The same run as the one before, with space added at frame 1000, so what differs below comes
    // from the restart.
    const json restarted = runJson(wanderRun(1001, {"--key", "10:l", "--key", "1000:space"}));
    EXPECT_NE(restarted["galaxySeed"], dead["galaxySeed"]);
    EXPECT_TRUE(restarted["inGalaxy"].get<bool>());
    EXPECT_EQ(restarted["craft"]["size"].get<int>(), 20);
    EXPECT_EQ(restarted["volumes"]["main"].get<double>(), 1.0);
    // Unlike 1.0, 0.1 has no exact binary form, so it is compared with a tolerance.
    EXPECT_NEAR(restarted["volumes"]["drum"].get<double>(), 0.1, 1e-6);
}

struct BadInput {
    // Also becomes the end of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> args;   // after the program; "@" stands for the pointer file
    // With "@" among the args and no contents here, the program is handed a path at which this
    // test has written nothing.
    std::string pointerFile;         // its contents; empty: no file is written
    std::vector<std::string> words;  // the message must hold each
};

// Cases print by name, not as a dump of their bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class RunnerBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RunnerBadInput, IsRefusedWithOneClearLineAndStatusTwo) {
    const BadInput& c = GetParam();
    // Declared before the process, so it is destroyed after it.
    TempFolder dir;
    const std::string pointer = dir.file("path.txt");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // program that reads the file starts.
    if (!c.pointerFile.empty()) std::ofstream(pointer) << c.pointerFile;
    std::vector<std::string> argv{simPath()};
    for (const auto& a : c.args) argv.push_back(a == "@" ? pointer : a);

    Process sim(argv);
    // Also bounds input that never ends, such as /dev/zero: a program that went on reading would
    // fail here after 30 seconds.
    ASSERT_TRUE(sim.wait(30s));
    EXPECT_EQ(sim.exitCode(), 2) << sim.describeEnd();
    EXPECT_EQ(sim.out(), "");
    const auto message = lines(sim.err());
    ASSERT_EQ(message.size(), 1u) << sim.err();
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // line begins with the prefix.
    EXPECT_EQ(message[0].rfind("sim: ", 0), 0u) << message[0];
    for (const auto& word : c.words) EXPECT_NE(message[0].find(word), std::string::npos) << message[0];
    // The cast matters where char is signed: a byte such as 0x9b would be negative there and count
    // as below 0x20. Bytes from 0x80 up pass this loop; that 0x9b is spelled out is checked by its
    // case's words.
    for (const char ch : sim.err())
        EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f))
            << "a raw control byte on the terminal: " << ::testing::PrintToString(sim.err());
    // Keeps a long value from being echoed whole: one case below has 100000 digits on a line.
    EXPECT_LT(sim.err().size(), 400u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerBadInput,
    ::testing::Values(
        BadInput{"UnknownOption", {"--speed", "3"}, "", {"--speed"}},
        BadInput{"MissingValue", {"--frames"}, "", {"--frames"}},
        BadInput{"NegativeFrames", {"--frames", "-5"}, "", {"-5"}},
        BadInput{"NoPointerFile", {"--pointer", "/nonexistent/path.txt"}, "", {"/nonexistent/path.txt"}},
        BadInput{"PointerFileIsAFolder", {"--pointer", "/"}, "", {"\"/\""}},
        BadInput{
            "MalformedPointerLine", {"--pointer", "@"}, "1 10 10\n# fine\n\n5 x 7\n", {"line 4", "5 x 7"}},
        BadInput{"PointerLineTooLong", {"--pointer", "@"}, "1 10 10 4\n", {"line 1"}},
        BadInput{"NegativePointerFrame", {"--pointer", "@"}, "2 3 4\n-1 3 4\n", {"line 2"}},
        BadInput{"NoRecording", {"--replay", "/nonexistent/run.rec"}, "", {"\"/nonexistent/run.rec\""}},
        BadInput{"ReplayOfGarbage", {"--replay", "@"}, "\x01\x02 not one\n", {"line 1", "not a recording"}},
        BadInput{"ReplayOfAnotherVersion", {"--replay", "@"}, "orrery-drift recording 9\n", {"line 1", "9"}},
        BadInput{"ReplayWithAMalformedLine",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed 4\nwindow 1024 768 windowed\n0 p0\n1 t17\n2 t34 m3\n",
                 {"line 6", "\"m3\""}},
        BadInput{"ReplayWithASeed", {"--replay", "@", "--seed", "4"}, "", {"--replay", "--seed"}},
        // Recordings crafted to harm whoever opens them.
        BadInput{"ReplayOfAHugeWindow",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed 4\nwindow 1024 100000 windowed\n0 p0\n",
                 {"line 3", "1 to 16384"}},
        BadInput{"ReplayOfADevice", {"--replay", "/dev/zero"}, "", {"\"/dev/zero\" is not a regular file"}},
        BadInput{"ReplayOfAFolder", {"--replay", "/"}, "", {"\"/\" is not a regular file"}},
        BadInput{"ReplayOfTerminalControlBytes",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed \x1b]2;owned\x07\x1b[2J\x9b"
                 "1m\n",
                 {"line 2", "\\x1b]2;owned\\x07\\x1b[2J\\x9b1m"}},
        BadInput{"ReplayOfASizeThatWraps",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed 4\nwindow 1024 768 windowed\n0 p0\n1 t17 "
                 "s4294967295,4294967295\n",
                 {"line 5", "s4294967295,4294967295", "0 to 16384"}},
        BadInput{"ReplayOfAClockPastItsBound",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed 4\nwindow 1024 768 windowed\n0 p0\n1 t9300000000000\n",
                 {"line 5", "t9300000000000", "1099511627776"}},
        BadInput{"ReplayOfAVeryLongValue",
                 {"--replay", "@"},
                 "orrery-drift recording 1\nseed 4\nwindow 1024 768 windowed\n0 p0\n1 t17 m" +
                     std::string(100000, '9') + "\n",
                 {"line 5", "..."}}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
