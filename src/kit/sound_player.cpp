// ofSoundPlayer: placeholder until the sound system lands.
#include "kit/kit.h"

namespace kit {
struct SoundPlayerState {
    std::string path;
    float volume = 1, speed = 1;
    bool loop = false, multiPlay = false, loaded = false;
};
void soundUpdate() {}
}  // namespace kit

ofSoundPlayer::ofSoundPlayer() : state_(std::make_unique<kit::SoundPlayerState>()) {}
ofSoundPlayer::~ofSoundPlayer() = default;
bool ofSoundPlayer::load(const std::string& file, bool) {
    state_->path = file;
    state_->multiPlay = false;
    state_->loaded = false;
    return false;
}
void ofSoundPlayer::unload() { state_->loaded = false; }
void ofSoundPlayer::play() {}
void ofSoundPlayer::stop() {}
void ofSoundPlayer::setVolume(float v) { state_->volume = v; }
void ofSoundPlayer::setLoop(bool l) { state_->loop = l; }
void ofSoundPlayer::setMultiPlay(bool m) { state_->multiPlay = m; }
void ofSoundPlayer::setSpeed(float s) { state_->speed = s; }
bool ofSoundPlayer::isLoaded() const { return state_->loaded; }
bool ofSoundPlayer::isPlaying() const { return false; }
float ofSoundPlayer::getVolume() const { return state_->volume; }
bool ofSoundPlayer::getLoop() const { return state_->loop; }
bool ofSoundPlayer::getMultiPlay() const { return state_->multiPlay; }
float ofSoundPlayer::getSpeed() const { return state_->speed; }
const std::string& ofSoundPlayer::path() const { return state_->path; }
