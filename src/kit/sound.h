// A sound player: one decoded sound and the voices playing it.
#pragma once

#include <memory>
#include <string>

namespace kit {
struct SoundPlayerState;
}

class ofSoundPlayer {
public:
    ofSoundPlayer();
    ~ofSoundPlayer();
    ofSoundPlayer(const ofSoundPlayer&) = delete;
    ofSoundPlayer& operator=(const ofSoundPlayer&) = delete;

    // Loads the whole file (never streamed). Replaces and stops what the
    // player held, turns multi-play off, keeps volume, looping and speed.
    // On failure logs "loadSound(): could not load \"<path>\"" and stays empty.
    bool load(const std::string& file, bool stream = false);
    void unload();
    // Stops the earlier playback when looping or multi-play is off, then
    // starts from the beginning. An empty player does nothing.
    void play();
    void stop();
    void setVolume(float volume);
    void setLoop(bool loop);
    void setMultiPlay(bool multiPlay);
    void setSpeed(float speed);

    bool isLoaded() const;
    bool isPlaying() const;  // false when empty or the sound has ended
    float getVolume() const;
    bool getLoop() const;
    bool getMultiPlay() const;
    float getSpeed() const;
    const std::string& path() const;  // the file given to the last load

private:
    std::unique_ptr<kit::SoundPlayerState> state_;
};

namespace kit {
// The sound system's periodic work: reclaims finished voices.
void soundUpdate();
// Opens no sound device from here on: every player behaves as it does on a
// machine without one (loads, plays nothing, is never playing).
void muteSound();
}  // namespace kit
