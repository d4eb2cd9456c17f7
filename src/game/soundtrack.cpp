// The soundtrack: the intro, the cue players of a new game, the four stems an
// Area entry loads and starts, and the explore cue of a planet visit.
#include <string>

#include "game/area_music.h"
#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace {
// The number is appended without separator or padding: "sounds/beat140" and 3 give
// "sounds/beat1403.wav".
std::string numbered(const char* prefix, int n) { return std::string(prefix) + std::to_string(n) + ".wav"; }
}  // namespace

// Names just the beat and the lead, the two stems startAreaMusic starts. The draws come from a
// local sequence, so equal seeds give equal names; seed -1 wraps to 4294967295 as its start value.
std::vector<std::string> areaMusicFiles(int32_t seed) {
    kit::RandomSequence sequence{static_cast<uint32_t>(seed)};
    const AreaStems stems = drawAreaStems([&sequence](float a, float b) { return sequence.random(a, b); });
    return {numbered("sounds/beat140", stems.beat),
            seed == -1 ? std::string("sounds/leaving1.wav") : numbered("sounds/synthLead0", stems.lead)};
}

// A gate negates its seed wherever it is entered: 12 leads to -12. Another star leads to its own
// seed from the galaxy, but from inside an Area back to -1, the galaxy.
int32_t areaSeedEnteredBy(const Body& star, bool fromGalaxy) {
    if (star.gate) return -star.seed;
    return fromGalaxy ? star.seed : -1;
}

void ofApp::setupCuePlayers() {
    hushPlayer.load("sounds/hush.wav");
    hush2Player.load("sounds/hush2.wav");
    hushPlayer.setVolume(mainVolume);
    hushPlayer.setMultiPlay(true);
    touchPlayer.load("sounds/medtouch.wav");
    touchPlayer.setVolume(mainVolume);
}

void ofApp::playIntro() {
    introPlayer.load("sounds/introVORNAL.wav");
    introPlayer.play();
}

void ofApp::startAreaMusic(int32_t seed, int beat, int kick, int bass, int lead) {
    beatPlayer.load(numbered("sounds/beat140", beat));
    beatPlayer.setLoop(true);
    beatPlayer.setVolume(drumVolume);
    if (!introPlayer.isPlaying()) beatPlayer.play();
    beatPlayer.setMultiPlay(true);

    kickPlayer.load(numbered("sounds/kicker", kick));
    kickPlayer.setLoop(true);
    kickPlayer.setVolume(drumVolume);
    kickPlayer.setMultiPlay(true);

    chimePlayer.load(numbered("sounds/bassDB0", bass));
    chimePlayer.setVolume(mainVolume);

    leadPlayer.load(numbered("sounds/synthLead0", lead));
    leadPlayer.setVolume(mainVolume);
    // Replaces the numbered lead just loaded, so it has to come before play.
    if (seed == -1) leadPlayer.load("sounds/leaving1.wav");
    if (!introPlayer.isPlaying()) leadPlayer.play();

    hushPlayer.setMultiPlay(true);
}

// An intro still sounding is left loaded; a later call has to release it.
void ofApp::releaseFinishedIntro() {
    if (!introPlayer.isPlaying()) introPlayer.unload();
}

// Takes over the lead's player, so the Area's lead is gone until startAreaMusic loads one again.
// During the intro the cue is loaded but not started.
void ofApp::playExploreCue(int n) {
    leadPlayer.load(numbered("sounds/explore", n));
    if (!introPlayer.isPlaying()) leadPlayer.play();
}
