// ofSoundPlayer: what load, play, volume, looping and multi-play mean, on top
// of the voice device. Files are decoded whole.
#include <algorithm>
#include <vector>

#include "kit/audio_device.h"
#include "kit/kit.h"
#include "kit/recording_hooks.h"
#include "kit/sound_decode.h"

namespace kit {

struct SoundPlayerState {
    std::string path;                    // the file given to the last load, as the game named it
    audio::BufferId buffer = 0;          // the decoded sound; 0 when empty
    std::string madeAtFirstPlay;         // a file whose decoding waits for the first play
    std::vector<audio::VoiceId> voices;  // voices started by play, finished ones dropped lazily
    float volume = 1.0f;                 // 0..1
    float speed = 1.0f;                  // playback rate, 1 = as recorded
    bool loop = false;
    bool multiPlay = false;  // plays overlap (when not looping)
    bool held = false;       // asked to play while plays are held: counts as playing
    int ticket = 0;          // asked for its file, made elsewhere: counts as playing until it comes
};

namespace {

struct HeldPlays {
    bool holding = false;
    std::vector<SoundPlayerState*> players;  // each with held set
};

HeldPlays& heldPlays() {
    static HeldPlays held;
    return held;
}

// The players waiting for files made elsewhere, by ticket.
struct Awaited {
    int lastTicket = 0;
    std::vector<SoundPlayerState*> players;  // each with its ticket set
};

Awaited& awaited() {
    static Awaited a;
    return a;
}

void stopWaiting(SoundPlayerState& s) {
    if (s.ticket == 0) return;
    s.ticket = 0;
    std::erase(awaited().players, &s);
}

void unhold(SoundPlayerState& s) {
    if (!s.held) return;
    s.held = false;
    std::erase(heldPlays().players, &s);
}

void stopAll(SoundPlayerState& s) {
    unhold(s);
    stopWaiting(s);
    for (const audio::VoiceId v : s.voices) audio::stopVoice(v);
    s.voices.clear();
}

void dropFinished(SoundPlayerState& s) {
    std::erase_if(s.voices, [](audio::VoiceId v) { return !audio::isVoicePlaying(v); });
}

// Makes a file that waited for its first play, then starts a voice; or, where
// files are made elsewhere, asks for it and waits (no voice yet).
audio::VoiceId start(SoundPlayerState& s) {
    if (!s.madeAtFirstPlay.empty() && audio::madeElsewhere()) {
        if (s.ticket == 0) {
            s.ticket = ++awaited().lastTicket;
            awaited().players.push_back(&s);
            audio::askForSound(s.madeAtFirstPlay, s.ticket);
        }
        return 0;
    }
    if (!s.madeAtFirstPlay.empty()) {
        audio::Pcm pcm;
        if (audio::decodeSoundFile(s.madeAtFirstPlay, pcm)) s.buffer = audio::createBuffer(pcm);
        s.madeAtFirstPlay.clear();
    }
    if (s.buffer == 0) return 0;
    if (s.loop || !s.multiPlay) {
        stopAll(s);
    } else {
        dropFinished(s);
    }
    const audio::VoiceId voice = audio::startVoice(s.buffer, s.volume, s.loop, s.speed);
    if (voice != 0) s.voices.push_back(voice);
    return voice;
}

void release(SoundPlayerState& s) {
    stopAll(s);
    if (s.buffer != 0) audio::destroyBuffer(s.buffer);
    s.buffer = 0;
    s.madeAtFirstPlay.clear();
}

}  // namespace

void audio::holdPlays() { heldPlays().holding = true; }

void audio::releaseHeldPlays() {
    auto& held = heldPlays();
    held.holding = false;
    const std::vector<SoundPlayerState*> players = std::move(held.players);
    held.players.clear();
    for (SoundPlayerState* s : players) {
        s->held = false;
        start(*s);
    }
}

void audio::soundMade(int ticket, BufferId buffer) {
    auto& waiting = awaited().players;
    const auto it = std::find_if(waiting.begin(), waiting.end(),
                                 [ticket](SoundPlayerState* s) { return s->ticket == ticket; });
    // A player that was stopped, unloaded or loaded anew meanwhile wants it no more.
    if (it == waiting.end()) {
        if (buffer != 0) destroyBuffer(buffer);
        return;
    }
    SoundPlayerState& s = **it;
    stopWaiting(s);
    s.madeAtFirstPlay.clear();
    if (buffer != 0) s.buffer = buffer;
    if (s.buffer == 0) return;
    const VoiceId voice = startVoice(s.buffer, s.volume, s.loop, s.speed);
    if (voice != 0) s.voices.push_back(voice);
}

void soundUpdate() { audio::update(); }
void muteSound() { audio::disableDevice(); }

}  // namespace kit

ofSoundPlayer::ofSoundPlayer() : state_(std::make_unique<kit::SoundPlayerState>()) {}

ofSoundPlayer::~ofSoundPlayer() { kit::release(*state_); }

bool ofSoundPlayer::load(const std::string& file, bool /*stream: always loaded whole*/) {
    auto& s = *state_;
    kit::release(s);
    s.multiPlay = false;
    s.path = file;
    kit::audio::Pcm pcm;
    if (kit::audio::decodeAtFirstPlay(kit::dataPath(file))) {
        s.madeAtFirstPlay = kit::dataPath(file);
    } else if (kit::audio::decodeSoundFile(kit::dataPath(file), pcm)) {
        s.buffer = kit::audio::createBuffer(pcm);
    }
    kit::audio::trace("load", this, file, s.buffer != 0 || !s.madeAtFirstPlay.empty() ? 1.0f : 0.0f);
    if (s.buffer == 0 && s.madeAtFirstPlay.empty()) {
        kit::logError("loadSound(): could not load \"" + file + "\"");
        return false;
    }
    return true;
}

void ofSoundPlayer::unload() {
    kit::release(*state_);
    kit::audio::trace("unload", this, state_->path, 0.0f);
}

void ofSoundPlayer::play() {
    auto& s = *state_;
    if (!s.madeAtFirstPlay.empty() && kit::heldPlays().holding) {
        if (!s.held) kit::heldPlays().players.push_back(&s);
        s.held = true;
        kit::audio::trace("play", this, s.path, 1.0f);
        return;
    }
    const kit::audio::VoiceId voice = kit::start(s);
    kit::audio::trace("play", this, s.path, voice != 0 ? 1.0f : 0.0f);
}

void ofSoundPlayer::stop() {
    kit::stopAll(*state_);
    kit::audio::trace("stop", this, state_->path, 0.0f);
}

void ofSoundPlayer::setVolume(float volume) {
    auto& s = *state_;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    for (const kit::audio::VoiceId v : s.voices) kit::audio::setVoiceGain(v, s.volume);
    kit::audio::trace("volume", this, s.path, s.volume);
}

void ofSoundPlayer::setLoop(bool loop) {
    auto& s = *state_;
    s.loop = loop;
    for (const kit::audio::VoiceId v : s.voices) kit::audio::setVoiceLoop(v, loop);
    kit::audio::trace("loop", this, s.path, loop ? 1.0f : 0.0f);
}

void ofSoundPlayer::setMultiPlay(bool multiPlay) {
    state_->multiPlay = multiPlay;
    kit::audio::trace("multiplay", this, state_->path, multiPlay ? 1.0f : 0.0f);
}

// The speed takes effect from the next play.
void ofSoundPlayer::setSpeed(float speed) {
    state_->speed = speed > 0.0f ? speed : state_->speed;
    kit::audio::trace("speed", this, state_->path, state_->speed);
}

bool ofSoundPlayer::isLoaded() const { return state_->buffer != 0 || !state_->madeAtFirstPlay.empty(); }

// An answer the game acts on: it goes through the recording.
bool ofSoundPlayer::isPlaying() const {
    return kit::recording::playingRead(
        state_->held || state_->ticket != 0 ||
        std::any_of(state_->voices.begin(), state_->voices.end(),
                    [](kit::audio::VoiceId v) { return kit::audio::isVoicePlaying(v); }));
}

float ofSoundPlayer::getVolume() const { return state_->volume; }
bool ofSoundPlayer::getLoop() const { return state_->loop; }
bool ofSoundPlayer::getMultiPlay() const { return state_->multiPlay; }
float ofSoundPlayer::getSpeed() const { return state_->speed; }
const std::string& ofSoundPlayer::path() const { return state_->path; }
