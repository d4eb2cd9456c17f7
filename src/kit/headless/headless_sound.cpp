// The headless voice device: no sound is made, but every voice keeps the time
// it would sound on the headless clock, and every player operation is recorded.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kit/audio_device.h"
#include "kit/headless.h"

namespace kit {
namespace {

struct Voice {
    double startMs = 0;   // headless clock when the current pass began
    double lengthMs = 0;  // one pass through the buffer at the voice's pitch
    bool loop = false;
};

struct HeadlessSound {
    std::unordered_map<audio::BufferId, double> bufferMs;  // length of each buffer at speed 1
    std::unordered_map<audio::VoiceId, Voice> voices;      // voices not stopped or reclaimed yet
    audio::BufferId nextBuffer = 1;
    audio::VoiceId nextVoice = 1;
    bool muted = false;  // as without a device: voices never sound
    bool recordAlways = false;
    bool paused = false;
    double pausedAt = 0;  // headless clock when the voices were held
    float masterGain = 1;
    std::vector<headless::SoundEvent> events;
};

HeadlessSound& hsound() {
    // Never destroyed: players owned by static objects may still call in at exit.
    static auto* state = new HeadlessSound;
    return *state;
}

// A held voice is where it was when the pause began.
double voiceClock() { return hsound().paused ? hsound().pausedAt : headless::clock(); }

bool sounding(const Voice& v) { return v.loop || voiceClock() - v.startMs < v.lengthMs; }

}  // namespace

namespace audio {

BufferId createBuffer(const Pcm& pcm) {
    if (pcm.frames() == 0 || pcm.rate <= 0) return 0;
    const BufferId id = hsound().nextBuffer++;
    hsound().bufferMs[id] = 1000.0 * static_cast<double>(pcm.frames()) / pcm.rate;
    return id;
}

void destroyBuffer(BufferId buffer) { hsound().bufferMs.erase(buffer); }

VoiceId startVoice(BufferId buffer, float /*gain*/, bool loop, float pitch) {
    const auto found = hsound().bufferMs.find(buffer);
    if (found == hsound().bufferMs.end()) return 0;
    const VoiceId id = hsound().nextVoice++;
    if (hsound().muted) return id;
    hsound().voices[id] = Voice{headless::clock(), found->second / std::max(pitch, 1e-3f), loop};
    return id;
}

void stopVoice(VoiceId voice) { hsound().voices.erase(voice); }

void setVoiceGain(VoiceId /*voice*/, float /*gain*/) {}

void setVoiceLoop(VoiceId voice, bool loop) {
    const auto found = hsound().voices.find(voice);
    if (found == hsound().voices.end()) return;
    Voice& v = found->second;
    if (v.loop && !loop && v.lengthMs > 0) {
        // The pass under way plays to its end.
        const double into = std::fmod(headless::clock() - v.startMs, v.lengthMs);
        v.startMs = headless::clock() - into;
    }
    v.loop = loop;
}

bool isVoicePlaying(VoiceId voice) {
    const auto found = hsound().voices.find(voice);
    return found != hsound().voices.end() && sounding(found->second);
}

void disableDevice() {
    hsound().voices.clear();
    hsound().muted = true;
}

void pauseVoices(bool paused) {
    auto& s = hsound();
    if (paused == s.paused) return;
    if (paused) {
        s.pausedAt = headless::clock();
    } else {
        // Every voice goes on from where it was held.
        for (auto& [id, v] : s.voices) v.startMs += headless::clock() - s.pausedAt;
    }
    s.paused = paused;
}

void setMasterGain(float gain) { hsound().masterGain = std::clamp(gain, 0.0f, 1.0f); }

void update() {
    std::erase_if(hsound().voices, [](const auto& entry) { return !sounding(entry.second); });
}

void trace(const char* op, const void* player, const std::string& path, float value) {
    if (headless::isRecording() || hsound().recordAlways)
        hsound().events.push_back(headless::SoundEvent{op, player, path, value});
}

}  // namespace audio

namespace headless {
const std::vector<SoundEvent>& soundEvents() { return hsound().events; }
void clearSoundEvents() { hsound().events.clear(); }
void setSoundRecording(bool on) { hsound().recordAlways = on; }
int soundingVoices() {
    return static_cast<int>(
        std::ranges::count_if(hsound().voices, [](const auto& entry) { return sounding(entry.second); }));
}
float outputGain() { return hsound().masterGain; }
void resetSounds() {
    hsound().paused = false;
    hsound().masterGain = 1;
    hsound().voices.clear();
    hsound().events.clear();
    hsound().muted = false;
    hsound().recordAlways = false;
}
}  // namespace headless
}  // namespace kit
