// The soundtrack on the headless recorder with the game's own sound set: what
// each player loads, sets and starts, in order, and when the intro holds the
// music back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"

namespace {

// Each test gets a new ofApp on a reset recorder and reset globals, without setup() having run.
// The tests call the music methods directly, move the recorder's clock by hand and then compare
// either the players' state or the recorded events. Only the set-up test goes through the whole
// start of the program.
class Soundtrack : public ::testing::Test {
protected:
    std::unique_ptr<ofApp> app;

    void SetUp() override {
        kit::headless::reset();
        resetProcessState();
        app = std::make_unique<ofApp>();
        // Drops whatever constructing the app recorded, so an expected list can begin with the
        // first event the test itself causes.
        kit::headless::clearRecords();
    }
    void TearDown() override {
        // The app goes before the resets, so nothing its destruction records or changes is left
        // for the next test.
        app.reset();
        kit::headless::reset();
        resetProcessState();
    }

    // The record as lines "player op path value", players by member name.
    std::vector<std::string> record() const {
        // Keyed by the players' addresses inside the current app, so the map is built anew on each
        // call. An event from a player not listed here makes at() throw, which fails the test
        // instead of losing the event.
        const std::map<const void*, std::string> names{
            {&app->hushPlayer, "hush"}, {&app->chimePlayer, "chime"}, {&app->touchPlayer, "touch"},
            {&app->beatPlayer, "beat"}, {&app->hush2Player, "hush2"}, {&app->leadPlayer, "lead"},
            {&app->kickPlayer, "kick"}, {&app->introPlayer, "intro"}};
        std::vector<std::string> lines;
        for (const auto& e : kit::headless::soundEvents()) {
            std::ostringstream line;
            // Default stream formatting drops trailing zeros: a volume of 1.0 reads "1" and 0.1f
            // reads "0.1". An event without a path leaves two spaces in a row.
            line << names.at(e.player) << ' ' << e.op << ' ' << e.path << ' ' << e.value;
            lines.push_back(line.str());
        }
        return lines;
    }

    // Counts exact matches of the whole line, value included; a play with another value would not
    // be counted.
    int count(const std::string& line) const {
        const auto lines = record();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(Soundtrack, NewGameLoadsTheCuePlayersInOrder) {
    mainVolume = 1.0f;
    app->setupCuePlayers();
    // The order is part of the check: hush2 is loaded between the load and the volume of hush, and
    // gets no volume event of its own.
    const std::vector<std::string> expected{
        "hush load sounds/hush.wav 1",      "hush2 load sounds/hush2.wav 1",
        "hush volume sounds/hush.wav 1",    "hush multiplay sounds/hush.wav 1",
        "touch load sounds/medtouch.wav 1", "touch volume sounds/medtouch.wav 1"};
    EXPECT_EQ(record(), expected);
    EXPECT_TRUE(kit::headless::logLines().empty());
}

TEST_F(Soundtrack, AreaEntryLoadsSetsAndStartsTheFourStemsInOrder) {
    mainVolume = 1.0f;
    drumVolume = 0.1f;
    app->startAreaMusic(4242, 7, 3, 12, 9);
    // The numbers are appended to fixed stems without padding: 7 gives beat1407, 3 gives kicker3,
    // 12 gives bassDB012 and 9 gives synthLead09. Beat and kick take drumVolume, chime and lead
    // take mainVolume. The last line has no path because this test never loads the hush cue.
    const std::vector<std::string> expected{"beat load sounds/beat1407.wav 1",
                                            "beat loop sounds/beat1407.wav 1",
                                            "beat volume sounds/beat1407.wav 0.1",
                                            "beat play sounds/beat1407.wav 1",
                                            "beat multiplay sounds/beat1407.wav 1",
                                            "kick load sounds/kicker3.wav 1",
                                            "kick loop sounds/kicker3.wav 1",
                                            "kick volume sounds/kicker3.wav 0.1",
                                            "kick multiplay sounds/kicker3.wav 1",
                                            "chime load sounds/bassDB012.wav 1",
                                            "chime volume sounds/bassDB012.wav 1",
                                            "lead load sounds/synthLead09.wav 1",
                                            "lead volume sounds/synthLead09.wav 1",
                                            "lead play sounds/synthLead09.wav 1",
                                            "hush multiplay  1"};
    EXPECT_EQ(record(), expected);
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    EXPECT_TRUE(app->leadPlayer.isPlaying());
    // Kick and chime are only made ready by the entry; beat and lead are the two it starts.
    EXPECT_FALSE(app->kickPlayer.isPlaying());
    EXPECT_FALSE(app->chimePlayer.isPlaying());
    EXPECT_FALSE(app->chimePlayer.getMultiPlay());
    EXPECT_TRUE(kit::headless::logLines().empty()) << "every stem of the set exists";

    // The beat loops on; the lead plays its sixteen bars (under 30 s) once.
    kit::headless::advanceClock(40000);
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    EXPECT_FALSE(app->leadPlayer.isPlaying());
}

TEST_F(Soundtrack, TheGalaxyBringsBackItsCalmLeadAtTheLeadVolume) {
    mainVolume = 0.6f;
    app->startAreaMusic(99, 1, 1, 0, 49);
    // An area seed of -1 stands for the galaxy here, where the synth lead is loaded but then
    // replaced by the calm one.
    app->startAreaMusic(-1, 1, 1, 0, 49);
    EXPECT_EQ(app->leadPlayer.path(), "sounds/leaving1.wav");
    EXPECT_FLOAT_EQ(app->leadPlayer.getVolume(), 0.6f);
    EXPECT_TRUE(app->leadPlayer.isPlaying());
    const auto lines = record();
    // The first entry recorded 15 events, so the search starts at the second entry and cannot find
    // the star system's load of the same file.
    const auto synth = std::find(lines.begin() + 15, lines.end(), "lead load sounds/synthLead049.wav 1");
    ASSERT_NE(synth, lines.end());
    EXPECT_EQ(*(synth + 1), "lead volume sounds/synthLead049.wav 0.6");
    // No volume event follows this second load: the 0.6 set for the synth lead has to survive the
    // change of file.
    EXPECT_EQ(*(synth + 2), "lead load sounds/leaving1.wav 1");
    EXPECT_EQ(*(synth + 3), "lead play sounds/leaving1.wav 1");
    EXPECT_EQ(count("lead play sounds/synthLead049.wav 1"), 1) << "only the star system played its lead";
}

TEST_F(Soundtrack, TheIntroHoldsNewMusicBackUntilItEnds) {
    // The first Area entry comes before the intro is loaded: the music starts.
    app->startAreaMusic(-1, 2, 2, 2, 2);
    app->releaseFinishedIntro();
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    app->playIntro();
    ASSERT_TRUE(app->introPlayer.isPlaying());
    EXPECT_TRUE(app->beatPlayer.isPlaying()) << "the intro sounds on top of the galaxy's music";

    // An Area entered while the intro sounds loads its music silently.
    kit::headless::advanceClock(5000);
    // Empties the record so that the count below covers this entry alone.
    kit::headless::clearSoundEvents();
    app->startAreaMusic(77, 3, 3, 3, 3);
    app->releaseFinishedIntro();
    EXPECT_FALSE(app->beatPlayer.isPlaying());
    EXPECT_FALSE(app->leadPlayer.isPlaying());
    EXPECT_EQ(count("beat play sounds/beat1403.wav 1"), 0);
    // Still loaded, as releaseFinishedIntro() leaves an intro that is sounding alone.
    EXPECT_TRUE(app->introPlayer.isLoaded());
    app->playExploreCue(2);
    EXPECT_FALSE(app->leadPlayer.isPlaying());
    EXPECT_EQ(app->leadPlayer.path(), "sounds/explore2.wav");

    // Once it ended, the next Area entry plays and unloads it for good.
    kit::headless::advanceClock(20000);
    EXPECT_FALSE(app->beatPlayer.isPlaying()) << "the silent Area stays silent";
    app->playExploreCue(1);
    EXPECT_TRUE(app->leadPlayer.isPlaying()) << "an explore cue may sound once the intro ended";
    app->startAreaMusic(78, 4, 4, 4, 4);
    app->releaseFinishedIntro();
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    EXPECT_TRUE(app->leadPlayer.isPlaying());
    EXPECT_FALSE(app->introPlayer.isLoaded());
    EXPECT_FALSE(app->introPlayer.isPlaying());
}

// Set-up runs the first new game, whose galaxy starts its music before the
// intro is even loaded; the intro then sounds on top of it.
TEST_F(Soundtrack, SetUpStartsTheGalaxyMusicThenTheIntroOnTop) {
    app->setup();
    const auto lines = record();
    const auto introLoad = std::find(lines.begin(), lines.end(), "intro load sounds/introVORNAL.wav 1");
    ASSERT_NE(introLoad, lines.end());
    EXPECT_EQ(*(introLoad + 1), "intro play sounds/introVORNAL.wav 1");
    const auto leadPlay = std::find(lines.begin(), lines.end(), "lead play sounds/leaving1.wav 1");
    ASSERT_NE(leadPlay, lines.end());
    // Both iterators point into the same list, so comparing them compares the order of the events.
    EXPECT_LT(leadPlay, introLoad);
    // A missing line would make find return the end and the difference the list's size, so zero
    // also proves the event exists.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "hush load sounds/hush.wav 1") - lines.begin(), 0)
        << "the cue players come first";
    EXPECT_TRUE(app->introPlayer.isPlaying());
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    EXPECT_TRUE(app->leadPlayer.isPlaying());
    EXPECT_FLOAT_EQ(app->beatPlayer.getVolume(), 0.1f);
    EXPECT_FLOAT_EQ(app->leadPlayer.getVolume(), 1.0f);
    const auto& logs = kit::headless::logLines();
    // Only failed sound loads are ruled out; other log lines may be there.
    EXPECT_TRUE(std::none_of(logs.begin(), logs.end(),
                             [](const auto& l) { return l.text.starts_with("loadSound()"); }));
}

TEST_F(Soundtrack, AFailedIntroCountsAsNotPlaying) {
    kit::setDataFolder("/nonexistent-data-folder");
    app->playIntro();
    // Set again before the area's stems load, so the intro's load is the only one that fails.
    kit::setDataFolder("");
    ASSERT_EQ(kit::headless::logLines().size(), 1u);
    EXPECT_EQ(kit::headless::logLines()[0].text, "loadSound(): could not load \"sounds/introVORNAL.wav\"");
    app->startAreaMusic(5, 1, 1, 1, 1);
    EXPECT_TRUE(app->beatPlayer.isPlaying());
    EXPECT_TRUE(app->leadPlayer.isPlaying());
}

TEST_F(Soundtrack, AfterTheLKeyLaterAreasGetVolumeZeroButTheHushCueKeepsItsOwn) {
    app->setupCuePlayers();
    app->startAreaMusic(10, 5, 5, 5, 5);
    // The key sets both volume globals to zero but leaves the players alone; the zero reaches the
    // stems when the next entry sets their volumes.
    app->keyReleased('l');
    EXPECT_EQ(mainVolume, 0.0f);
    EXPECT_EQ(drumVolume, 0.0f);
    EXPECT_FLOAT_EQ(app->beatPlayer.getVolume(), 1.0f) << "the current Area keeps its volume";

    app->startAreaMusic(11, 6, 4, 6, 6);
    for (const ofSoundPlayer* stem :
         {&app->beatPlayer, &app->kickPlayer, &app->chimePlayer, &app->leadPlayer})
        EXPECT_FLOAT_EQ(stem->getVolume(), 0.0f) << stem->path();
    // An area entry touches the hush cue's multiplay setting only, so the volume from
    // setupCuePlayers() stays.
    EXPECT_FLOAT_EQ(app->hushPlayer.getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(app->hush2Player.getVolume(), 1.0f);
    app->playExploreCue(3);
    EXPECT_FLOAT_EQ(app->leadPlayer.getVolume(), 0.0f) << "the explore cue keeps the lead's volume";
}

TEST_F(Soundtrack, JoinsRestartTheBassWhileHitsOverlap) {
    app->setupCuePlayers();
    app->startAreaMusic(12, 1, 1, 20, 1);
    app->chimePlayer.play();
    kit::headless::advanceClock(300);
    app->chimePlayer.play();
    // Both plays are recorded even though the second cuts off the first, so overlap has to be
    // judged by the sounding voices below.
    EXPECT_EQ(count("chime play sounds/bassDB020.wav 1"), 2);

    kit::headless::clearSoundEvents();
    // Beat, lead and the bass still ringing make 3 voices. Two overlapping hush cues raise that to
    // 5, and another bass keeps it at 5 because it takes the place of the old one.
    const int before = kit::headless::soundingVoices();
    app->hushPlayer.play();
    kit::headless::advanceClock(50);
    app->hushPlayer.play();
    EXPECT_EQ(kit::headless::soundingVoices(), before + 2) << "two hush cues sound together";
    app->chimePlayer.play();
    EXPECT_EQ(kit::headless::soundingVoices(), before + 2) << "a new join replaced the bass";
}

}  // namespace
