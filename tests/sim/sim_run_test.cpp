/*
 * Drives the simulation at three depths. Some tests call runSim in this process and parse its
 * text, one JSON summary to a line; others build an app with startGame and inspect simSummary, the
 * hashes or the wandering pointer directly; the last two start the built program and check its
 * exit status and both output streams. Most checks pair two results: equal inputs must agree, and
 * one changed input must show in the output.
 */
#include "sim/sim_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/globals.h"
#include "kit/headless.h"
#include "summary/body_fields.h"
#include "summary/summary.h"
#include "support/started_game.h"
#include "support/temp_file.h"

namespace {

// A nonzero status is recorded as a failure without stopping, so the caller still gets whatever
// text was written.
std::string run(SimOptions options, const std::vector<PointerMove>& path = {}) {
    std::ostringstream out;
    EXPECT_EQ(runSim(options, path, out), 0);
    return out.str();
}

// A newline at the very end adds no element, since getline then finds nothing to read, so the size
// is the number of summaries.
std::vector<SimJson> lines(const std::string& text) {
    std::vector<SimJson> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(SimJson::parse(line));
    return out;
}

// readlink writes no terminator, so its return value sets the length. From /b/tests/x this gives
// /b/tests/sim; if the link can't be read, the path is empty, rfind's npos plus 1 wraps to 0, and
// the plain name "sim" is left.
std::string simProgram() {
    std::array<char, 4096> self{};
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path(self.data(), n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "sim";
}

// A status of -1 means the program could not be started or did not exit normally.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The pipe carries standard output alone; standard error goes to a file so the two can be checked
// apart. The arguments pass through the shell, which splits them at spaces.
ProgramRun runProgram(const std::string& args) {
    const TempFile errFile("sim-stderr");
    const std::string command = simProgram() + " " + args + " 2>" + errFile.path;
    ProgramRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), got);
    // pclose waits for the command to end, so the error file is complete when it is read below. It
    // must be read before errFile goes out of scope and removes it.
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile.path);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

}  // namespace

TEST(Sim, SameArgumentsGiveTheSameOutput) {
    SimOptions options;
    options.seed = 7;
    options.frames = 900;
    options.wander = true;
    options.wanderSeed = 3;
    options.every = 300;
    options.keys = {{200, 'k'}, {400, 'l'}};
    const std::string first = run(options);
    const std::string second = run(options);
    EXPECT_EQ(first, second);
    // A summary every 300 frames over 900 frames makes three.
    EXPECT_EQ(lines(first).size(), 3u);

    options.seed = 8;
    EXPECT_NE(run(options), first);
}

TEST(Sim, SummaryTellsTheGamesState) {
    auto app = startGame(19);
    app->messages.keepPosted = true;
    app->messages.pushMessage("Vegamarin");
    app->messages.pushMessage("a moment");
    app->exploredStars[4] = true;
    app->exploredStars[9] = true;
    app->momentMeter = 6;
    app->momentCountdown = 120;
    const SimJson s = simSummary(*app, 42, false);
    EXPECT_EQ(s["frame"], 42);
    EXPECT_EQ(s["galaxySeed"], galaxySeed);
    EXPECT_EQ(s["inGalaxy"], true);
    EXPECT_EQ(s["area"]["seed"], -1);
    EXPECT_EQ(s["area"]["level"], 1.0);
    EXPECT_EQ(s["messages"], SimJson::array({"Vegamarin", "a moment"}));
    // The flags come out as the indices that are set, so the number of flags needs its own entry.
    EXPECT_EQ(s["exploredStars"], SimJson::array({4, 9}));
    EXPECT_EQ(s["exploredStarBits"], app->exploredStars.size());
    EXPECT_EQ(s["momentMeter"], 6);
    EXPECT_EQ(s["momentCountdown"], 120);
    EXPECT_EQ(s["craft"]["size"], 20);
    EXPECT_EQ(s["craft"]["maxSpeed"], 4.0);
    EXPECT_EQ(s["bodyCount"], app->bodies.size());
    // A Body left out of the teams, or counted in two, would make this sum miss the total.
    int byTeam = 0;
    for (const auto& [team, count] : s["bodiesByTeam"].items()) byTeam += count.get<int>();
    EXPECT_EQ(byTeam, static_cast<int>(app->bodies.size()));
    EXPECT_EQ(s["bodiesByTeam"]["-1"], 1);
    // Sixteen hex digits and the terminator. Leading zeros are kept: 0x2a would read
    // 000000000000002a.
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(hashBodies(app->bodies)));
    EXPECT_EQ(s["bodiesHash"], hash);
    EXPECT_FALSE(s.contains("bodies"));
}

TEST(Sim, BodiesAreListedUnderTheirMemberNames) {
    auto app = startGame(20);
    app->bodies[0].name = "craft";
    const SimJson s = simSummary(*app, 0, true);
    ASSERT_EQ(s["bodies"].size(), app->bodies.size());
    const SimJson& craft = s["bodies"][0];
    // The listing must have as many entries as the fields that give bytes, so a field missing from
    // one of them shows here even if it isn't named below.
    EXPECT_EQ(craft.size(), bodyFieldBytes(app->bodies[0]).size());
    for (const char* name :
         {"pos",      "vel",      "team", "size", "radius",    "color",        "alpha",
          "moveMode", "fireMode", "life", "dead", "companion", "isPlayer",     "gate",
          "sunMark",  "explored", "name", "seed", "areaLevel", "followOffset", "nameGen"}) {
        EXPECT_TRUE(craft.contains(name)) << name;
    }
    EXPECT_EQ(craft["name"], "craft");
    EXPECT_EQ(craft["isPlayer"], true);
    EXPECT_EQ(craft["color"], SimJson::array({242, 233, 123, 255}));
    // Widened to double, the float is about 2.0999999, which would not equal this literal.
    EXPECT_EQ(craft["shotSpeed"], 2.1);  // the float's own shortest text
}

TEST(Sim, ChangingOneFieldOfOneBodyChangesTheHash) {
    auto app = startGame(21);
    std::vector<Body> bodies = app->bodies;
    const uint64_t before = hashBodies(bodies);
    bodies[50].spare9 += 1;
    EXPECT_NE(hashBodies(bodies), before);
    // Undoing the change must bring the old hash back: it depends on the values alone.
    bodies[50].spare9 -= 1;
    EXPECT_EQ(hashBodies(bodies), before);
    bodies[50].nameGen.buffer += "x";
    EXPECT_NE(hashBodies(bodies), before);
    // A fresh copy drops the longer buffer, so the swap is the only difference left to detect.
    bodies = app->bodies;
    std::swap(bodies[3], bodies[4]);
    EXPECT_NE(hashBodies(bodies), before);
}

TEST(Sim, SoundsHashCoversEverySoundOperationSinceTheStart) {
    SimOptions options;
    options.seed = 2;
    options.frames = 400;
    options.wander = true;
    options.wanderSeed = 2;
    options.every = 100;
    options.sounds = true;
    const auto summaries = lines(run(options));
    ASSERT_EQ(summaries.size(), 4u);
    // The star entered before frame 400 loaded its stems: the record grew.
    EXPECT_NE(summaries[0]["soundsHash"], summaries[3]["soundsHash"]);
    EXPECT_FALSE(summaries[0].contains("drawsHash"));

    // What was loaded and started at set-up counts: the same run with its
    // first summary earlier still agrees at frame 400, and l (which only sets
    // the volumes of later Areas) changes the hash of a run that enters one.
    options.every = 0;
    const auto plain = lines(run(options));
    EXPECT_EQ(plain.back()["soundsHash"], summaries[3]["soundsHash"]);
    options.keys = {{10, 'l'}};
    EXPECT_NE(lines(run(options)).back()["soundsHash"], summaries[3]["soundsHash"]);

    // The hash tells players apart, not only files and values.
    std::vector<kit::headless::SoundEvent> record{{"play", &options, "sounds/hush.wav", 1.0f},
                                                  {"play", &summaries, "sounds/hush.wav", 1.0f}};
    SoundRecordHash two;
    two.add(record);
    // Both events now have the same player and agree in everything else, so only the player can
    // separate the two hashes.
    record[1].player = &options;
    SoundRecordHash one;
    one.add(record);
    EXPECT_NE(one.value(), two.value());
    // And the order of the operations, across the frames they came in.
    record[1].op = "stop";
    SoundRecordHash inOrder;
    inOrder.add({record[0]});
    inOrder.add({record[1]});
    SoundRecordHash reversed;
    reversed.add({record[1], record[0]});
    EXPECT_NE(inOrder.value(), reversed.value());
    // One add of two events must equal two adds of one, so the grouping into frames leaves no
    // trace in the hash.
    SoundRecordHash atOnce;
    atOnce.add(record);
    EXPECT_EQ(inOrder.value(), atOnce.value());
}

TEST(Sim, PointerPathAndKeysReachTheGame) {
    SimOptions options;
    options.frames = 30;
    options.keys = {{10, 'l'}};
    const SimJson s = lines(run(options, {{5, 300, 200}, {20, 700, 650}})).back();
    // The second move, at frame 20, is the last, so its position still stands at frame 30.
    EXPECT_EQ(s["pointer"], SimJson::array({700, 650}));
    EXPECT_EQ(s["volumes"]["main"], 0.0);
    // 30 frames at 60 a second are 500 ms.
    EXPECT_EQ(s["timeMs"], 500);
}

TEST(Sim, WanderingPointerStaysInTheWindowAndLeavesTheGamesSequenceAlone) {
    // Notes the first draw after this seed, then seeds again. If the paths took even one draw from
    // the shared sequence, the last check would read a later value.
    kit::srand(5);
    const int next = kit::rand();
    kit::srand(5);
    WanderPath a(11, 1024, 768), b(11, 1024, 768), c(12, 1024, 768);
    bool differs = false;
    for (int64_t frame = 1; frame <= 2000; ++frame) {
        const PointerMove ma = a.next(frame);
        const PointerMove mb = b.next(frame);
        const PointerMove mc = c.next(frame);
        ASSERT_EQ(ma.x, mb.x);
        ASSERT_EQ(ma.y, mb.y);
        // Two seeds may meet on some frames, so one difference in the 2000 is enough.
        differs = differs || ma.x != mc.x || ma.y != mc.y;
        ASSERT_GE(ma.x, 0);
        ASSERT_LT(ma.x, 1024);
        ASSERT_GE(ma.y, 0);
        ASSERT_LT(ma.y, 768);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(kit::rand(), next);
}

TEST(SimProgram, BadInputExitsWithTwoAndAMessageOnly) {
    const TempFile badPath("bad-path");
    const std::string& badFile = badPath.path;
    // The unnamed stream closes at the end of this statement, so the file is written out before
    // the program reads it. Its second line lacks a coordinate.
    std::ofstream(badFile) << "1 100 100\n2 200\n";
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--frames 5 --bogus", "unknown option \"--bogus\""},
        {"--frames ten", "--frames: \"ten\""},
        {"--pointer /nonexistent/path.txt", "cannot read pointer file"},
        {"--pointer " + badFile, "line 2"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = runProgram(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err.rfind("sim: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The first newline must also be the last character. Empty text would pass here, as both
        // sides become npos, but fails the prefix check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(SimProgram, RunsTwiceByteForByteAndHelps) {
    const ProgramRun first = runProgram("--seed 3 --frames 240 --wander 5 --every 60 --bodies");
    const ProgramRun second = runProgram("--seed 3 --frames 240 --wander 5 --every 60 --bodies");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    // 240 frames with a summary every 60 give four lines, each with its Bodies listed.
    EXPECT_EQ(lines(first.out).size(), 4u);
    EXPECT_EQ(first.out, second.out);

    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output with status 0, unlike the messages for bad
    // input.
    EXPECT_EQ(help.out.rfind("Usage: sim", 0), 0u);
}
