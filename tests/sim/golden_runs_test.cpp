// Golden runs: whole games on the headless runner whose final summaries are
// pinned, with the hash of every Body, of the last frame's draw record and of
// every sound operation of the run (which stems, intro and cues were loaded
// and started, with which volumes, in which order). The game is deterministic
// from its seed and inputs; any change to the number or order of random
// draws, to the world's rules, to what plays or to the order in which a frame
// is drawn moves at least one of these.
//
// Re-pinning after a change that is meant to move them:
//   build/bin/unit_tests --gtest_filter='*GoldenRuns*'
// prints, for each run that moved, the summary it gives now. Check that each
// run still shows what its facts say (they are checked separately and must
// keep passing), that the difference is the one the change intends, paste the
// new summaries into the table, and say in the commit why the runs moved.
// The same summaries come from the runner's command line:
//   build/bin/sim --draws --sounds <the run's options>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/recording.h"
#include "sim/sim_options.h"
#include "sim/sim_run.h"
#include "summary/summary.h"

namespace {

struct GoldenRun {
    const char* name;
    std::vector<std::string> args;     // the runner's options, --draws and --sounds added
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
         R"({"frame":600,"timeMs":9999,"galaxySeed":2772911,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[662,384],"volumes":{"main":1.0,"drum":0.1},"bodyCount":108,"bodiesByTeam":{"-2":104,"-1":4},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[],"exploredStarBits":105,"messages":[],"bodiesHash":"33fa5a39da916709","drawsHash":"70966130ceceb2c7","soundsHash":"6d104c7e07412858"})",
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
         R"({"frame":400,"timeMs":6666,"galaxySeed":277108,"inGalaxy":false,"area":{"seed":2129722624,"level":5.8840294},"pointer":[390,131],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":1,"-2":3,"-1":6,"10":16,"11":18,"12":16,"13":18,"14":7,"15":9,"16":6,"17":9,"18":14,"19":17},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":105,"messages":["Cericopac"],"bodiesHash":"d367d1bb2c6ae350","drawsHash":"798dfb193617f3a0","soundsHash":"17dd181af78b52bd"})",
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
         R"({"frame":1200,"timeMs":20000,"galaxySeed":6525160,"inGalaxy":false,"area":{"seed":1514845184,"level":4.132877},"pointer":[77,326],"volumes":{"main":1.0,"drum":0.1},"bodyCount":141,"bodiesByTeam":{"-3":7,"-2":3,"-1":5,"10":15,"11":16,"12":7,"13":16,"14":7,"15":16,"16":11,"17":20,"18":12,"19":6},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[100],"exploredStarBits":213,"messages":["Entering new area","Rgsfoaeth"],"bodiesHash":"a31475da20f5600c","drawsHash":"8199b24d90ef325d","soundsHash":"e2e0d41515f42bff"})",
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
         R"({"frame":1260,"timeMs":21000,"galaxySeed":1742911,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[705,29],"volumes":{"main":1.0,"drum":0.1},"bodyCount":106,"bodiesByTeam":{"-2":104,"-1":2},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":210,"messages":["Cericopac"],"bodiesHash":"53f454ab17ec779a","drawsHash":"3e8ef35cf00d5610","soundsHash":"1b7fef1e7413c677"})",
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
         R"({"frame":960,"timeMs":31999,"galaxySeed":3249915,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[499,537],"volumes":{"main":1.0,"drum":0.1},"bodyCount":105,"bodiesByTeam":{"-2":104,"-1":1},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":210,"messages":["Cericopac"],"bodiesHash":"02eb563bcd76fc51","drawsHash":"77248653c445f057","soundsHash":"e487711c1e73fba9"})",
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
         R"({"frame":400,"timeMs":6666,"galaxySeed":277108,"inGalaxy":false,"area":{"seed":2129722624,"level":5.8840294},"pointer":[390,131],"volumes":{"main":0.0,"drum":0.0},"bodyCount":137,"bodiesByTeam":{"-3":1,"-2":3,"-1":6,"10":16,"11":16,"12":16,"13":18,"14":7,"15":9,"16":6,"17":9,"18":13,"19":17},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":105,"messages":["Cericopac"],"bodiesHash":"6aad7618ef877bdd","drawsHash":"c2bcc19b8da1dbe6","soundsHash":"17dd181af78b52bd"})",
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
         R"({"frame":1300,"timeMs":21666,"galaxySeed":3050019,"inGalaxy":false,"area":{"seed":1944774400,"level":4.3683276},"pointer":[845,498],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":4,"-2":3,"-1":10,"10":15,"12":22,"13":3,"14":14,"16":7,"17":36,"18":3,"19":23},"craft":{"size":1,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":457,"exploredStars":[57],"exploredStarBits":105,"messages":["Htilldlii","a moment"],"bodiesHash":"b15f10122af95728","drawsHash":"c82a463a5059f824","soundsHash":"f2727c04de3bc015"})",
         [](const SimJson& s) {
             // Discoveries took the meter past 30: a moment began, its
             // message posted, its countdown of 500 slow ticks under way.
             EXPECT_EQ(count(s["messages"], "a moment"), 1);
             EXPECT_GT(s["momentCountdown"], 0);
             EXPECT_LT(s["momentCountdown"], 500);
         }},
        {"EveryKindOfSound",
         {"--seed", "20", "--frames", "1330"},
         // Steered to a gate, into one of the new galaxy's stars, to its
         // companions and a planet, through its creatures.
         {{1, 441, 675},    {91, 440, 675},   {256, 441, 675},  {271, 440, 675},  {481, 452, 627},
          {496, 467, 569},  {511, 476, 529},  {541, 404, 280},  {556, 409, 276},  {571, 412, 273},
          {586, 612, 495},  {601, 414, 272},  {616, 610, 497},  {631, 336, 626},  {706, 335, 626},
          {736, 336, 626},  {751, 335, 626},  {811, 219, 323},  {826, 220, 320},  {841, 220, 317},
          {856, 221, 314},  {871, 222, 311},  {886, 223, 307},  {901, 224, 304},  {916, 225, 300},
          {931, 226, 296},  {946, 227, 292},  {961, 229, 288},  {976, 230, 283},  {991, 232, 278},
          {1006, 234, 273}, {1021, 236, 267}, {1036, 239, 261}, {1051, 242, 254}, {1066, 246, 247},
          {1081, 250, 239}, {1096, 255, 231}, {1111, 261, 221}, {1126, 268, 211}, {1141, 277, 199},
          {1156, 288, 185}, {1171, 302, 170}, {1186, 354, 192}, {1201, 408, 224}, {1216, 451, 248},
          {1231, 484, 237}, {1246, 547, 239}, {1261, 557, 92},  {1276, 546, 166}, {1291, 535, 236},
          {1321, 512, 384}},
         R"({"frame":1330,"timeMs":22166,"galaxySeed":2772911,"inGalaxy":false,"area":{"seed":1517073536,"level":5.0754414},"pointer":[512,384],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":1,"-2":3,"-1":5,"10":3,"11":7,"12":6,"13":17,"14":25,"15":24,"16":25,"17":11,"18":13},"craft":{"size":13,"maxSpeed":5.0,"pos":[512.0,384.0,0.0]},"momentMeter":19,"momentCountdown":0,"exploredStars":[8],"exploredStarBits":213,"messages":["Entering new area","Einwydalh","Enivc"],"bodiesHash":"c5044e5a1e9e2261","drawsHash":"e6dfa80dd5f0b71e","soundsHash":"14f2fad5462a27df"})",
         [](const SimJson& s) {
             // Through a gate into a new galaxy, then one of its systems: a
             // companion of the speed gift joined, a planet was explored.
             EXPECT_EQ(s["messages"][0], "Entering new area");
             EXPECT_FALSE(s["inGalaxy"]);
             EXPECT_GT(s["area"]["seed"], 0);
             EXPECT_EQ(s["craft"]["maxSpeed"], 5.0);
             EXPECT_EQ(s["messages"].size(), 3u);
         }},
        {"APauseInTheMiddleOfAMoment",
         {"--seed", "22", "--wander", "22", "--frames", "1400", "--key", "1280:p", "--key", "1380:p"},
         {},
         R"({"frame":1400,"timeMs":21666,"galaxySeed":3050019,"inGalaxy":false,"area":{"seed":1944774400,"level":4.3683276},"pointer":[845,498],"volumes":{"main":1.0,"drum":0.1},"bodyCount":140,"bodiesByTeam":{"-3":4,"-2":3,"-1":10,"10":15,"12":22,"13":3,"14":14,"16":7,"17":36,"18":3,"19":23},"craft":{"size":1,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":457,"exploredStars":[57],"exploredStarBits":105,"messages":["Htilldlii","a moment"],"bodiesHash":"b15f10122af95728","drawsHash":"c82a463a5059f824","soundsHash":"f2727c04de3bc015"})",
         [](const SimJson& s) {
             // AMoment above, paused for 100 frames while its moment ran: the
             // moment's countdown, the clock and every Body stood still, and
             // the game ends where AMoment's 1300 frames end.
             EXPECT_EQ(s["momentCountdown"], 457);
             EXPECT_EQ(s["timeMs"], 21666);
             EXPECT_EQ(s["bodiesHash"], "b15f10122af95728");
             EXPECT_EQ(s["soundsHash"], "f2727c04de3bc015");
         }},
        {"ADeathsCountdownPaused",
         {"--seed", "2", "--wander", "2", "--frames", "1460", "--key", "100:l", "--key", "1000:p",
          "--key", "1200:p"},
         {},
         R"({"frame":1460,"timeMs":21000,"galaxySeed":1742911,"inGalaxy":true,"area":{"seed":-1,"level":1.0},"pointer":[705,29],"volumes":{"main":1.0,"drum":0.1},"bodyCount":106,"bodiesByTeam":{"-2":104,"-1":2},"craft":{"size":20,"maxSpeed":4.0,"pos":[512.0,384.0,0.0]},"momentMeter":0,"momentCountdown":0,"exploredStars":[16],"exploredStarBits":210,"messages":["Cericopac"],"bodiesHash":"53f454ab17ec779a","drawsHash":"3e8ef35cf00d5610","soundsHash":"1b7fef1e7413c677"})",
         [](const SimJson& s) {
             // ADeathAndTheRestartThatUndoesL, paused for 200 frames while its
             // dead craft's restart counted down: the countdown waited, and the
             // new game came as it did without the pause.
             EXPECT_EQ(s["galaxySeed"], 1742911);
             EXPECT_EQ(s["timeMs"], 21000);
             EXPECT_EQ(s["bodiesHash"], "53f454ab17ec779a");
             EXPECT_EQ(s["soundsHash"], "1b7fef1e7413c677");
         }},
    };
    return runs;
}

SimJson runOf(const GoldenRun& golden, bool withBodies) {
    std::vector<std::string> args = golden.args;
    args.push_back("--draws");
    args.push_back("--sounds");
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
// a pause with the master level changed within it, the star systems they
// reached. Each must replay to the summary the game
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
    EXPECT_EQ(replayed, 4);
}

// What the pinned sound hash stands for, in the run whose Area entries reach
// every kind of sound: each entry's four stems in their order, numbers and
// settings, the galaxy's calm lead, a gate galaxy's own synth lead, the bass
// of a companion joining, an explore cue, the hit cues and the intro.
struct Stems {
    int beat, kick, bass, lead;
    bool operator==(const Stems&) const = default;
};

// The stems an Area entry draws right after reseeding with its seed.
Stems stemsOf(int32_t seed) {
    kit::srand(static_cast<unsigned>(seed));
    Stems s{};
    s.beat = static_cast<int>(kit::random(1.0f, 64.0f));
    s.kick = std::max(1, static_cast<int>(kit::random(0.0f, 6.0f)));
    s.bass = static_cast<int>(kit::random(0.0f, 52.0f));
    s.lead = static_cast<int>(kit::random(1.0f, 50.0f));
    return s;
}

// The number in a file name "sounds/<prefix>N.wav", or -1 for another file.
int numberIn(const std::string& path, const std::string& prefix) {
    const std::string head = "sounds/" + prefix;
    if (path.rfind(head, 0) != 0 || path.size() < head.size() + 5) return -1;
    const std::string digits = path.substr(head.size(), path.size() - head.size() - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

TEST(GoldenSounds, EveryKindOfSoundInItsPlaceAndOrder) {
    const auto& runs = goldenRuns();
    const auto found = std::find_if(runs.begin(), runs.end(), [](const GoldenRun& run) {
        return std::string(run.name) == "EveryKindOfSound";
    });
    ASSERT_NE(found, runs.end());
    // A summary after every frame tells the seed of every Area entered.
    std::vector<std::string> args = found->args;
    args.insert(args.end(), {"--every", "1"});
    const SimArgs parsed = parseSimArgs(args);
    std::ostringstream out;
    std::vector<kit::headless::SoundEvent> record;
    ASSERT_EQ(runSim(parsed.options, found->pointer, out, &record), 0);
    std::vector<int32_t> seeds{-1};  // set-up enters the galaxy
    std::istringstream lines(out.str());
    SimJson summary;
    for (std::string line; std::getline(lines, line);) {
        summary = SimJson::parse(line);
        const auto seed = summary["area"]["seed"].get<int32_t>();
        if (seed != seeds.back()) seeds.push_back(seed);
    }

    // Area entries: each is a beat load followed by the rest of its stems.
    std::vector<Stems> entries;
    std::vector<bool> calmLead;  // the entry's lead was replaced by the galaxy's
    int joins = 0, exploreCues = 0, hits = 0, craftHits = 0, intros = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        const auto& e = record[i];
        if (e.op == "load") {
            EXPECT_EQ(e.value, 1.0f) << e.path << " is in the sound set";
        }
        if (e.op == "load" && numberIn(e.path, "beat140") >= 0) {
            // The other stems' loads follow in their order; the beat may or
            // may not start in between, as the intro allows.
            std::vector<size_t> loads;
            for (size_t j = i + 1; j < record.size() && loads.size() < 3; ++j) {
                if (record[j].op == "load") loads.push_back(j);
            }
            ASSERT_EQ(loads.size(), 3u);
            ASSERT_LT(loads[2] + 2, record.size());
            const auto& kick = record[loads[0]];
            const auto& bass = record[loads[1]];
            const auto& lead = record[loads[2]];
            const Stems stems{numberIn(e.path, "beat140"), numberIn(kick.path, "kicker"),
                              numberIn(bass.path, "bassDB0"), numberIn(lead.path, "synthLead0")};
            EXPECT_TRUE(stems.beat >= 1 && stems.beat <= 63 && stems.kick >= 1 && stems.kick <= 5 &&
                        stems.bass >= 0 && stems.bass <= 51 && stems.lead >= 1 && stems.lead <= 49)
                << e.path << " " << kick.path << " " << bass.path << " " << lead.path;
            // Beat and kick loop at the drum volume, bass and lead take the main volume.
            for (const size_t at : {i, loads[0]}) {
                EXPECT_EQ(record[at + 1].op, "loop");
                EXPECT_EQ(record[at + 2].op, "volume");
                EXPECT_EQ(record[at + 2].value, 0.1f) << record[at].path;
            }
            for (const size_t at : {loads[1], loads[2]}) {
                EXPECT_EQ(record[at + 1].op, "volume");
                EXPECT_EQ(record[at + 1].value, 1.0f) << record[at].path;
            }
            entries.push_back(stems);
            calmLead.push_back(record[loads[2] + 2].op == "load" &&
                               record[loads[2] + 2].path == "sounds/leaving1.wav");
        }
        if (e.op == "play" && numberIn(e.path, "bassDB0") >= 0) ++joins;
        if (e.op == "load" && numberIn(e.path, "explore") >= 1) {
            EXPECT_LE(numberIn(e.path, "explore"), 4);
            ++exploreCues;
        }
        if (e.op == "play" && e.path == "sounds/hush.wav") ++hits;
        if (e.op == "play" && e.path == "sounds/hush2.wav") ++craftHits;
        if (e.op == "play" && e.path == "sounds/introVORNAL.wav") ++intros;
    }
    // Every entry's stems are its seed's; only the galaxy of seed -1 has
    // the calm lead, a gate's galaxy keeps its synth lead. The run goes from
    // the galaxy to a system, through a gate, and into one of its systems.
    ASSERT_EQ(entries.size(), seeds.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k], stemsOf(seeds[k])) << "Area entry " << k << ", seed " << seeds[k];
        EXPECT_EQ(calmLead[k], seeds[k] == -1) << "Area entry " << k << ", seed " << seeds[k];
    }
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [](int32_t seed) { return seed < -1; }));
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [](int32_t seed) { return seed > 0; }));
    EXPECT_EQ(count(summary["messages"], "Entering new area"), 1);
    EXPECT_GE(joins, 1);
    EXPECT_GE(exploreCues, 1);
    EXPECT_GE(hits, 1);
    EXPECT_GE(craftHits, 1);
    EXPECT_EQ(intros, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenRuns, ::testing::ValuesIn(goldenRuns()),
                         [](const ::testing::TestParamInfo<GoldenRun>& info) { return info.param.name; });

}  // namespace
