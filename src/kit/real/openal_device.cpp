// The real voice device on OpenAL Soft: one context, a pool of sources, one
// buffer per loaded sound. The default device opens at the first sound
// operation; without one the game plays on in silence.
#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The browser's OpenAL has no loopback device; tests of the mix run on the desktop.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "kit/audio_device.h"
#include "kit/audio_loopback.h"
#include "kit/kit.h"

namespace kit::audio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxSources = 64;                         // voices sounding at once
constexpr auto kFadeTime = std::chrono::milliseconds(60);  // a stopped source is kept this long

struct AlVoice {
    VoiceId id = 0;
    ALuint source = 0;
    BufferId buffer = 0;
    bool fading = false;        // stopped by the game, gain gliding to 0
    Clock::time_point fadeEnd;  // when the source may be stopped for good
};

struct AlState {
    bool opened = false;    // a device is open
    bool tried = false;     // the default device was tried (and failed, if not opened)
    bool shutDown = false;  // the program is ending: stay silent
    bool muted = false;     // the player asked for silence: open no device
    bool paused = false;    // every voice held in place
    float masterGain = 1;   // the listener's gain
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set for a loopback device
    int loopbackRate = 0;                            // its frames a second
    uint64_t rendered = 0;                           // frames it has mixed so far
    std::unordered_map<BufferId, ALuint> buffers;    // 0: no device when it was made
    std::vector<BufferId> doomed;                    // destroyed while a fading voice still uses it
    std::vector<ALuint> freeSources;
    std::vector<AlVoice> voices;  // in start order, oldest first
    size_t sourceCount = 0;
    BufferId nextBuffer = 1;
    VoiceId nextVoice = 1;
};

AlState& al() {
    // Never destroyed: players owned by static objects may still call in at exit.
    static auto* state = new AlState;
    return *state;
}

void closeAll();

// The device's time: the wall clock for a sound card, the frames mixed so
// far for a loopback device, so a mix rendered offline fades exactly as one
// heard live, however fast it is rendered.
Clock::time_point deviceNow() {
    const auto& s = al();
    if (s.renderSamples == nullptr) return Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(s.rendered) / s.loopbackRate)));
}

// Closes the device when the program ends, after ofApp and its players are gone.
struct Closer {
    ~Closer() {
        closeAll();
        al().shutDown = true;
    }
};

bool startContext(ALCdevice* device) {
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        return false;
    }
    al().device = device;
    al().context = context;
    al().opened = true;
    alListenerf(AL_GAIN, al().masterGain);
    return true;
}

bool ensureDevice() {
    static Closer closer;
    auto& s = al();
    if (s.opened) return true;
    if (s.tried || s.shutDown || s.muted) return false;
    s.tried = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr || !startContext(device)) {
        if (device != nullptr) alcCloseDevice(device);
        logNotice("sound: no sound device could be opened; playing on in silence");
        return false;
    }
    return true;
}

void freeSource(ALuint source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    al().freeSources.push_back(source);
}

bool bufferInUse(BufferId buffer) {
    return std::any_of(al().voices.begin(), al().voices.end(),
                       [&](const AlVoice& v) { return v.buffer == buffer; });
}

void deleteUnusedDoomed() {
    auto& s = al();
    std::erase_if(s.doomed, [&](BufferId id) {
        if (bufferInUse(id)) return false;
        const auto found = s.buffers.find(id);
        if (found != s.buffers.end()) {
            if (found->second != 0) alDeleteBuffers(1, &found->second);
            s.buffers.erase(found);
        }
        return true;
    });
}

bool ended(const AlVoice& v) {
    if (v.fading) return deviceNow() >= v.fadeEnd;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state != AL_PLAYING && state != AL_PAUSED;
}

void reclaim() {
    auto& s = al();
    std::erase_if(s.voices, [](const AlVoice& v) {
        if (!ended(v)) return false;
        freeSource(v.source);
        return true;
    });
    deleteUnusedDoomed();
}

// A free source, or one taken from the oldest fading or non-looping voice.
ALuint takeSource() {
    auto& s = al();
    reclaim();
    if (s.freeSources.empty() && s.sourceCount < kMaxSources) {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0, 0, 0);
            s.freeSources.push_back(source);
            ++s.sourceCount;
        }
    }
    if (s.freeSources.empty()) {
        auto victim =
            std::find_if(s.voices.begin(), s.voices.end(), [](const AlVoice& v) { return v.fading; });
        if (victim == s.voices.end()) {
            victim = std::find_if(s.voices.begin(), s.voices.end(), [](const AlVoice& v) {
                ALint looping = AL_FALSE;
                alGetSourcei(v.source, AL_LOOPING, &looping);
                return looping == AL_FALSE;
            });
        }
        if (victim == s.voices.end()) return 0;
        freeSource(victim->source);
        s.voices.erase(victim);
        deleteUnusedDoomed();
    }
    if (s.freeSources.empty()) return 0;
    const ALuint source = s.freeSources.back();
    s.freeSources.pop_back();
    return source;
}

AlVoice* findVoice(VoiceId id) {
    auto found =
        std::find_if(al().voices.begin(), al().voices.end(), [&](const AlVoice& v) { return v.id == id; });
    return found == al().voices.end() ? nullptr : &*found;
}

void closeAll() {
    auto& s = al();
    if (s.opened) {
        for (const AlVoice& v : s.voices) freeSource(v.source);
        for (const ALuint source : s.freeSources) alDeleteSources(1, &source);
        for (auto& [id, buffer] : s.buffers)
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    // Players keep their buffer numbers; those now play nothing.
    for (auto& [id, buffer] : s.buffers) buffer = 0;
    s.voices.clear();
    s.freeSources.clear();
    s.doomed.clear();
    s.sourceCount = 0;
    s.device = nullptr;
    s.context = nullptr;
    s.renderSamples = nullptr;
    s.loopbackRate = 0;
    s.rendered = 0;
    s.opened = false;
    s.tried = false;
}

}  // namespace

BufferId createBuffer(const Pcm& pcm) {
    if (pcm.frames() == 0 || pcm.rate <= 0) return 0;
    ALuint buffer = 0;
    if (ensureDevice()) {
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, pcm.samples.data(),
                     static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    const BufferId id = al().nextBuffer++;
    al().buffers[id] = buffer;
    return id;
}

#ifdef __EMSCRIPTEN__
namespace {
// The audio buffer the page made of the samples becomes the buffer's sound
// as it is: Emscripten's alBufferData would convert the samples one by one
// on the game's thread, tens of milliseconds for a long stem.
EM_JS(int, adoptPageSound, (ALuint buffer), {
    const audio = Module.arrivedSound;
    const target = AL.buffers[buffer];
    if (!audio || !target) return 0;
    // What alBufferData records of 16-bit mono samples.
    target.bytesPerSample = 2;
    target.channels = 1;
    target.length = audio.length;
    target.frequency = audio.sampleRate;
    target.audioBuf = audio;
    return 1;
});
}  // namespace

BufferId createBufferFromPage() {
    ALuint buffer = 0;
    if (ensureDevice()) {
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR || !adoptPageSound(buffer)) {
            if (buffer != 0) alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    const BufferId id = al().nextBuffer++;
    al().buffers[id] = buffer;
    return id;
}
#endif

void disableDevice() {
    closeAll();
    al().muted = true;
}

void destroyBuffer(BufferId buffer) {
    auto& s = al();
    for (AlVoice& v : s.voices)
        if (v.buffer == buffer && !v.fading) stopVoice(v.id);
    if (s.buffers.contains(buffer)) s.doomed.push_back(buffer);
    deleteUnusedDoomed();
}

VoiceId startVoice(BufferId buffer, float gain, bool loop, float pitch) {
    auto& s = al();
    const auto found = s.buffers.find(buffer);
    if (found == s.buffers.end()) return 0;
    const VoiceId id = s.nextVoice++;
    // Without a device the voice is silent: it has no source and never plays.
    if (found->second == 0 || !s.opened) return id;
    const ALuint source = takeSource();
    if (source == 0) return id;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(found->second));
    alSourcef(source, AL_GAIN, gain);
    alSourcef(source, AL_PITCH, std::clamp(pitch, 0.01f, 8.0f));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourceRewind(source);
    alSourcePlay(source);
    // A sound that arrives during a pause (the page's sounds are made
    // elsewhere and start when they come back) waits with the others.
    if (s.paused) alSourcePause(source);
    s.voices.push_back(AlVoice{id, source, buffer, false, {}});
    return id;
}

void stopVoice(VoiceId voice) {
    AlVoice* v = findVoice(voice);
    if (v == nullptr || v->fading) return;
    // OpenAL Soft glides gain changes over its next mixing steps, so the
    // sound fades out instead of clicking; the source stops for good later.
    alSourcef(v->source, AL_GAIN, 0.0f);
    alSourcei(v->source, AL_LOOPING, AL_FALSE);
    v->fading = true;
    v->fadeEnd = deviceNow() + kFadeTime;
}

void setVoiceGain(VoiceId voice, float gain) {
    if (AlVoice* v = findVoice(voice); v != nullptr && !v->fading) alSourcef(v->source, AL_GAIN, gain);
}

void setVoiceLoop(VoiceId voice, bool loop) {
    if (AlVoice* v = findVoice(voice); v != nullptr && !v->fading)
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool isVoicePlaying(VoiceId voice) {
    const AlVoice* v = findVoice(voice);
    if (v == nullptr || v->fading) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void update() {
    if (al().opened) reclaim();
}

void pauseVoices(bool paused) {
    auto& s = al();
    if (paused == s.paused) return;
    s.paused = paused;
    if (!s.opened) return;
    for (const AlVoice& v : s.voices) {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

void setMasterGain(float gain) {
    al().masterGain = std::clamp(gain, 0.0f, 1.0f);
    if (al().opened) alListenerf(AL_GAIN, al().masterGain);
}

void trace(const char* /*op*/, const void* /*player*/, const std::string& /*path*/, float /*value*/) {}

// ---- loopback for tests ----

bool openLoopbackDevice(int rate) {
    static Closer closer;
    closeAll();
#ifdef __EMSCRIPTEN__
    (void)rate;
    return false;
#else
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || render == nullptr) return false;
    ALCdevice* device = open(nullptr);
    if (device == nullptr) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    al().device = device;
    al().context = context;
    al().opened = true;
    al().tried = true;
    alListenerf(AL_GAIN, al().masterGain);
    al().renderSamples = render;
    al().loopbackRate = rate;
    al().rendered = 0;
    return true;
#endif
}

void renderLoopback(float* out, int frames) {
    if (al().renderSamples != nullptr) {
        al().renderSamples(al().device, out, frames);
        al().rendered += static_cast<uint64_t>(frames);
    } else {
        std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    }
}

void closeDevice() { closeAll(); }

bool deviceOpen() { return al().opened; }

}  // namespace kit::audio
