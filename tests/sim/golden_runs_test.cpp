// Golden runs: whole games on the headless runner whose final summaries are
// pinned, with the hash of every Body and of the last frame's draw record.
// The game is deterministic from its seed and inputs; any change to the
// number or order of random draws, to the world's rules or to the order in
// which a frame is drawn moves at least one of these.
//
// Re-pinning after a change that is meant to move them:
//   build/bin/unit_tests --gtest_filter='*GoldenRuns*'
// prints, for each run that moved, the summary it gives now. Check that each
// run still shows what its facts say (they are checked separately and must
// keep passing), that the difference is the one the change intends, paste the
// new summaries into the table, and say in the commit why the runs moved.
// The same summaries come from the runner's command line:
//   build/bin/sim --draws <the run's options>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/recording.h"
#include "sim/sim_options.h"
#include "sim/sim_run.h"
#include "summary/summary.h"

namespace {

struct GoldenRun {
    const char* name;
    std::vector<std::string> args;     // the runner's options, --draws added
    std::vector<PointerMove> pointer;  // a pointer path, when not --wander
    const char* summary;               // the final summary, pinned
    // What the run shows, checked against the game's rules on the final
    // summary listed with every Body.
    std::function<void(const SimJson&)> facts;
};

int count(const SimJson& list, const std::string& text) {
    int n = 0;
    for (const auto& item : list) n += item == text;
    return n;
}

const std::vector<GoldenRun>& goldenRuns() {
    static const std::vector<GoldenRun> runs = {
        {"OpenSpaceOfTheFirstGalaxy",
         {"--seed", "20", "--frames", "600"},
         {{0, 662, 384}},
         R"({"frame":600,"timeMs":9999,"galaxySeed":2772911,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[662,384],"volumes":{"main":1.0,"drum":0.1},"bodyCount":108,"bodiesByTeam":{"-2":104,"-1":4},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[],"exploredStarBits":105,"messages":[],"bodiesHash":"33fa5a39da916709","drawsHash":"70966130ceceb2c7"})",
         [](const SimJson& s) {
             // Ten seconds heading right through open space: still the galaxy
             // of 100 stars and 4 gates, the craft at the centre, fired shots
             // its only company.
             EXPECT_TRUE(s["inGalaxy"]);
             EXPECT_EQ(s["area"]["seed"], -1);
             EXPECT_EQ(s["bodiesByTeam"]["-2"], 104);
             EXPECT_EQ(s["messages"].size(), 0u);
             // 600 frames of 16.67 ms: the clock read 9999 at the last.
             EXPECT_EQ(s["timeMs"], 9999);
         }},
        {"AStarSystem",
         {"--seed", "2", "--wander", "2", "--frames", "400"},
         {},
         R"({"frame":400,"timeMs":6666,"galaxySeed":277108,"inGalaxy":false,"area":{"seed":2129722624,"level":5.8840294},"pointer":[390,131],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":1,"-2":3,"-1":6,"10":16,"11":18,"12":16,"13":18,"14":7,"15":9,"16":6,"17":9,"18":14,"19":17},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":105,"messages":["Cericopac"],"bodiesHash":"d367d1bb2c6ae350","drawsHash":"798dfb193617f3a0"})",
         [](const SimJson& s) {
             // One star entered: its name posted, its bit set, its system of
             // three suns and ten tribes around the craft.
             EXPECT_FALSE(s["inGalaxy"]);
             EXPECT_GT(s["area"]["seed"], 0);
             EXPECT_EQ(s["messages"], SimJson::array({"Cericopac"}));
             EXPECT_EQ(s["exploredStars"], SimJson::array({16}));
             EXPECT_EQ(s["bodiesByTeam"]["-2"], 3);
             for (int tribe = 10; tribe <= 19; ++tribe)
                 EXPECT_TRUE(s["bodiesByTeam"].contains(std::to_string(tribe)));
             // The one discovery has decayed again after 200 slow ticks.
             EXPECT_EQ(s["momentMeter"], 0);
         }},
        {"AGateToANewGalaxyThenOneOfItsStars",
         {"--seed", "11", "--wander", "11", "--frames", "1200"},
         {},
         R"({"frame":1200,"timeMs":20000,"galaxySeed":6525160,"inGalaxy":false,"area":{"seed":1514845184,"level":4.132877},"pointer":[77,326],"volumes":{"main":1.0,"drum":0.1},"bodyCount":141,"bodiesByTeam":{"-3":7,"-2":3,"-1":5,"10":15,"11":16,"12":7,"13":16,"14":7,"15":16,"16":11,"17":20,"18":12,"19":6},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[100],"exploredStarBits":213,"messages":["Entering new area","Rgsfoaeth"],"bodiesHash":"a31475da20f5600c","drawsHash":"8199b24d90ef325d"})",
         [](const SimJson& s) {
             // A gate keeps the game's galaxy seed, says so in the feed and
             // adds a bit for each Body of the new galaxy (105 + 108); then
             // that galaxy's star 100 was entered, a system of its own.
             EXPECT_EQ(s["messages"][0], "Entering new area");
             EXPECT_EQ(s["galaxySeed"], 6525160);
             EXPECT_GT(s["exploredStarBits"], 105);
             EXPECT_FALSE(s["inGalaxy"]);
             EXPECT_EQ(s["exploredStars"].size(), 1u);
         }},
        {"ADeathAndTheRestartThatUndoesL",
         {"--seed", "2", "--wander", "2", "--frames", "1260", "--key", "100:l"},
         {},
         R"({"frame":1260,"timeMs":21000,"galaxySeed":1742911,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[705,29],"volumes":{"main":1.0,"drum":0.1},"bodyCount":106,"bodiesByTeam":{"-2":104,"-1":2},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":210,"messages":["Cericopac"],"bodiesHash":"53f454ab17ec779a","drawsHash":"3e8ef35cf00d5610"})",
         [](const SimJson& s) {
             // The craft of the star system above died and, 300 world ticks
             // later, a new game drew a new galaxy: a fresh craft of size 20
             // in it, the volumes back that l had silenced, and the explored
             // bits extended, not cleared.
             EXPECT_NE(s["galaxySeed"], 277108);
             EXPECT_TRUE(s["inGalaxy"]);
             EXPECT_EQ(s["craft"]["size"], 20);
             EXPECT_EQ(s["volumes"]["main"], 1.0);
             EXPECT_EQ(s["volumes"]["drum"], 0.1);
             EXPECT_EQ(s["exploredStarBits"], 210);
             EXPECT_EQ(s["exploredStars"], SimJson::array({16}));
         }},
        {"SpaceRestartsADeadCraftAtThirtyFramesASecond",
         {"--seed", "2", "--wander", "2", "--frame-ms", "33.333", "--frames", "960", "--key", "950:space"},
         {},
         R"({"frame":960,"timeMs":31999,"galaxySeed":3249915,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[499,537],"volumes":{"main":1.0,"drum":0.1},"bodyCount":105,"bodiesByTeam":{"-2":104,"-1":1},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":210,"messages":["Cericopac"],"bodiesHash":"02eb563bcd76fc51","drawsHash":"77248653c445f057"})",
         [](const SimJson& s) {
             // The same death, at one world tick a frame as at 60 frames a
             // second; space brought the new game at once, long before the
             // countdown would have (and so another galaxy than the run above).
             EXPECT_NE(s["galaxySeed"], 277108);
             EXPECT_NE(s["galaxySeed"], 1742911);
             EXPECT_EQ(s["craft"]["size"], 20);
             EXPECT_EQ(s["timeMs"], 31999);
         }},
        {"KLinesTheCreaturesUpAndLSilencesTheMusic",
         {"--seed", "2", "--wander", "2", "--frames", "400", "--key", "399:k", "--key", "399:l"},
         {},
         R"({"frame":400,"timeMs":6666,"galaxySeed":277108,"inGalaxy":false,"area":{"seed":2129722624,"level":5.8840294},"pointer":[390,131],"volumes":{"main":0.0,"drum":0.0},"bodyCount":137,"bodiesByTeam":{"-3":1,"-2":3,"-1":6,"10":16,"11":16,"12":16,"13":18,"14":7,"15":9,"16":6,"17":9,"18":13,"19":17},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":105,"messages":["Cericopac"],"bodiesHash":"6aad7618ef877bdd","drawsHash":"c2bcc19b8da1dbe6"})",
         [](const SimJson& s) {
             // One frame after k: every creature stands near the line y = 100
             // (moved by one world step since) and gives birth no more.
             for (const auto& body : s["bodies"]) {
                 if (body["team"] <= 0) continue;
                 EXPECT_FALSE(body["canBirth"]);
                 EXPECT_NEAR(body["pos"][1].get<double>(), 100.0, 20.0);
             }
             EXPECT_EQ(s["volumes"]["main"], 0.0);
             EXPECT_EQ(s["volumes"]["drum"], 0.0);
         }},
        {"AMoment",
         {"--seed", "22", "--wander", "22", "--frames", "1300"},
         {},
         R"({"frame":1300,"timeMs":21666,"galaxySeed":3050019,"inGalaxy":false,"area":{"seed":1944774400,"level":4.3683276},"pointer":[845,498],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":4,"-2":3,"-1":10,"10":15,"12":22,"13":3,"14":14,"16":7,"17":36,"18":3,"19":23},"craft":{"size":1,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":457,"exploredStars":[57],"exploredStarBits":105,"messages":["Htilldlii","a moment"],"bodiesHash":"b15f10122af95728","drawsHash":"c82a463a5059f824"})",
         [](const SimJson& s) {
             // Discoveries took the meter past 30: a moment began, its
             // message posted, its countdown of 500 slow ticks under way.
             EXPECT_EQ(count(s["messages"], "a moment"), 1);
             EXPECT_GT(s["momentCountdown"], 0);
             EXPECT_LT(s["momentCountdown"], 500);
         }},
    };
    return runs;
}

SimJson runOf(const GoldenRun& golden, bool withBodies) {
    std::vector<std::string> args = golden.args;
    args.push_back("--draws");
    if (withBodies) args.push_back("--bodies");
    const SimArgs parsed = parseSimArgs(args);
    EXPECT_EQ(parsed.error, "");
    std::ostringstream out;
    EXPECT_EQ(runSim(parsed.options, golden.pointer, out), 0);
    return SimJson::parse(out.str());
}

void PrintTo(const GoldenRun& run, std::ostream* os) { *os << run.name; }

class GoldenRuns : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenRuns, EndWithTheirPinnedSummary) {
    const GoldenRun& golden = GetParam();
    EXPECT_EQ(runOf(golden, false).dump(), golden.summary)
        << "re-pin only after checking why (see the top of this file)";
}

TEST_P(GoldenRuns, ShowWhatTheyAreFor) {
    const GoldenRun& golden = GetParam();
    golden.facts(runOf(golden, true));
}

// Runs played in a real window under the test display and recorded there:
// the pointer, the keys (k, l, f, g, space), a window resized and a drag,
// the star systems they reached. Each must replay to the summary the game
// wrote at its end. After a change that is meant to move the runs, these are
// made again by playing (see docs/recording.md), not edited.
TEST(GoldenRecordings, ReplayToTheSummaryTheGameWrote) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORRERY_TEST_DATA)) {
        if (entry.path().extension() != ".rec") continue;
        ++replayed;
        kit::recording::Tape tape;
        std::string error;
        ASSERT_TRUE(kit::recording::loadTape(entry.path().string(), tape, error)) << error;
        ASSERT_FALSE(tape.summary.empty()) << entry.path();
        std::ostringstream out, err;
        EXPECT_EQ(replaySim(SimOptions{}, tape, out, err), 0) << entry.path() << ": " << err.str();
        EXPECT_EQ(out.str(), tape.summary + "\n") << entry.path();
    }
    EXPECT_EQ(replayed, 3);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenRuns, ::testing::ValuesIn(goldenRuns()),
                         [](const ::testing::TestParamInfo<GoldenRun>& info) { return info.param.name; });

}  // namespace
