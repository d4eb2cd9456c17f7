// The voice device beneath ofSoundPlayer: decoded buffers and the voices that
// play them. Two backends provide it: OpenAL Soft and the headless recorder.
// Not for game code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::audio {

// A whole decoded file: interleaved 16-bit frames.
struct Pcm {
    std::vector<int16_t> samples;  // frames × channels
    int channels = 1;              // 1 or 2
    int rate = 44100;              // frames per second
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

using BufferId = uint32_t;  // 0: none
using VoiceId = uint32_t;   // 0: none

// A buffer stays valid for the player that made it until destroyBuffer; with
// no sound device it is still made, and its voices never sound.
BufferId createBuffer(const Pcm& pcm);
// In the browser: a buffer of the sound the page holds as an audio buffer
// (Module.arrivedSound), made as createBuffer makes one, without passing the
// samples through the game's memory.
BufferId createBufferFromPage();
// Stops the buffer's voices; the memory goes once nothing uses it.
void destroyBuffer(BufferId buffer);

// Starts the buffer from its beginning. Returns 0 when nothing could start.
VoiceId startVoice(BufferId buffer, float gain, bool loop, float pitch);
// Fades the voice out over a few milliseconds; it counts as stopped at once.
void stopVoice(VoiceId voice);
void setVoiceGain(VoiceId voice, float gain);
void setVoiceLoop(VoiceId voice, bool loop);
// False once the voice ended, was stopped, or cannot be heard at all.
bool isVoicePlaying(VoiceId voice);
// Periodic work: reclaims voices that ended or finished fading.
void update();
// Holds every voice where it is (OpenAL's pause) or lets them go on.
void pauseVoices(bool paused);
// The listener's gain: scales everything heard, 0..1.
void setMasterGain(float gain);
// No device from here on: buffers are still made, voices never sound.
void disableDevice();

// One player operation, for the headless record; the real device ignores it.
void trace(const char* op, const void* player, const std::string& path, float value);

}  // namespace kit::audio
