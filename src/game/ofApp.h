// The application object: owns every piece of game state by value for the
// whole run, and holds the handlers the kit calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/message_feed.h"
#include "game/mote.h"
#include "kit/kit.h"
#include "world/body.h"

struct Shift2 {
    float x = 0;
    float y = 0;
};

class ofApp : public ofBaseApp {
public:
    // ---- the world ----
    std::vector<Body> bodies;         // every entity; element 0 is the craft, never removed
    std::vector<bool> exploredStars;  // bit i: the galaxy's Body with index i was visited
    Shift2 cameraShift;               // shift of the current world step; zero between steps
    Color playerColor;                // the craft's and new companions' colour
    std::vector<Mote> motes;          // the backdrop, 100 motes
    // ---- sound ----
    ofSoundPlayer hushPlayer;   // ally-hit cue
    ofSoundPlayer chimePlayer;  // the Area's bass, sounded when a companion joins
    ofSoundPlayer touchPlayer;  // touch cue, loaded, never started
    ofSoundPlayer beatPlayer;   // the Area's looping beat
    ofSoundPlayer hush2Player;  // craft-hit cue
    ofSoundPlayer leadPlayer;   // the Area's lead, or the explore cue
    ofSoundPlayer kickPlayer;   // the Area's kick, prepared, never started
    ofSoundPlayer introPlayer;  // the intro at start-up
    // ---- backdrop warp ----
    int32_t warpTicks = 0;      // length of a warp, world ticks (120 from a new game)
    int32_t warpCountdown = 0;  // world ticks left of the warp
    // ---- text ----
    ofTrueTypeFont quoteFont;  // font of a moment's quote
    NameGenerator nameGen;     // names the galaxy's stars, makes phrases
    // ---- Areas ----
    Shift2 galaxyOffset;            // how far the galaxy has scrolled, pixels
    int32_t contactGrace = 0;       // world ticks left with contacts skipped
    int32_t contactGraceTicks = 0;  // reload value of contactGrace (100 from a new game)
    // ---- messages and moments ----
    MessageFeed messages;             // timed on-screen messages
    int32_t momentMeter = 0;          // discoveries counted toward a moment
    int32_t momentThreshold = 0;      // a moment starts above it (30); full scale of the meter bar
    int32_t meterDecayTicks = 0;      // slow ticks toward the next meter decay
    int32_t momentCountdown = 0;      // slow ticks left of the moment; 0 none
    Color gradientInner;              // background gradient, centre
    Color gradientOuter;              // background gradient, corners
    float meterShown = 0;             // momentMeter smoothed for display
    std::vector<std::string> quotes;  // the poetic lines
    std::string quote;                // the line of the running moment

    // ---- kit handlers (game/ofApp.cpp, game/control.cpp, drawing/frame_drawing.cpp) ----
    void setup() override;
    void update() override;
    void draw() override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void dragEvent(const std::vector<std::string>& files) override;

    // ---- the slow tick and world tick of the update handler (game/ofApp.cpp) ----
    void slowTick();
    void worldTickStep();

    // ---- new game (game/new_game.cpp) ----
    void newGame();
    void setupPlayer();
    void extendExploredStars();

    // ---- control and camera (game/control.cpp, game/world_step.cpp) ----
    void computeCameraShift();
    void worldStep();

    // ---- world (game/world_tick.cpp, game/contacts.cpp) ----
    void worldTick();
    void resolveContacts();
    // Bodies are named by position: a contact may rebuild the whole list.
    void resolveContact(size_t a, size_t b);

    // ---- Areas and sound (game/area_entry.cpp, game/soundtrack.cpp) ----
    void enterArea(int32_t seed, float level);
    void setupCuePlayers();  // the new game's cue players
    void playIntro();        // set-up: the intro, once
    // Loads the Area's beat N, kick K, bass B and lead L (seed -1: the galaxy's
    // lead) and starts beat and lead unless the intro still sounds.
    void startAreaMusic(int32_t seed, int beat, int kick, int bass, int lead);
    void releaseFinishedIntro();  // end of Area entry: unload a finished intro
    void playExploreCue(int n);   // a planet visit: load and maybe play explore n

    // ---- messages and moments (game/moments.cpp, game/quotes.cpp) ----
    void buildQuotes();
    void countDiscovery();
    void startMoment();
    void endMoment();
    std::string pickQuote();

    // ---- looking inside: the headless runner and the tests ----
    // The Bodies' part of the world step (steer, camera shift, move); null runs
    // the linear pass of game/world_step.h. Tests put the defining quadratic
    // loop here to check the two give the same world.
    void (*bodyPass)(std::vector<Body>& bodies, Vec3 seek, Shift2 shift) = nullptr;
    int32_t lastAreaSeed = 0;  // seed of the last Area entry
    float lastAreaLevel = 0;   // level of the last Area entry
};
