// The instruments of the sound set: synthesised drums tuned to the key, a
// filtered bass with a struck chime on top, five lead voices, a soft pad and
// a breath of noise. Each renders one note into a fresh track that the caller
// mixes where the note falls.
#pragma once

#include <array>

#include "synth.h"

namespace soundgen {

struct KickTone {
    float note = 33;      // where the pitch sweep lands: a note of the key
    float decay = 0.14f;  // body decay time constant, seconds
    float click = 0.4f;   // level of the beater's click
    float drive = 2;      // saturation: harmonics that small speakers can play
};

// Full level; the caller scales each hit.
inline Track kick(const KickTone& tone) {
    Track out(static_cast<size_t>((tone.decay * 6 + 0.02f) * kRate));
    const float hz = midiHz(tone.note);
    Sine body, knock;
    Svf click;
    Rng noise(7);
    const float shape = static_cast<float>(tanhOf(tone.drive));
    Decay sweep(0.007f);
    Strike level(0.0008f, tone.decay), snap(0.0003f, 0.0035f), ring(0.0003f, 0.006f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float s = body.next(hz * (1 + 2 * sweep.next())) * level.next();
        click.run(noise.noise(), 3200, 0.35f);
        const float beater = click.band * snap.next() + 0.5f * knock.next(1760) * ring.next();
        out[i] = static_cast<float>(tanhOf(tone.drive * s)) / shape + tone.click * beater;
    }
    fadeTail(out, tone.decay * 2);
    return out;
}

// A tuned body under a band of noise that sits where the ear is keenest.
inline Track snare(float note, float snap, float velocity, uint64_t seed) {
    Track out(static_cast<size_t>((snap * 6 + 0.05f) * kRate));
    Sine tone, octave;
    Svf band, top;
    Rng noise(seed);
    const float hz = midiHz(note);
    Decay drop(0.008f);
    Strike bodyLevel(0.001f, 0.05f), rattleLevel(0.0008f, snap);
    for (size_t i = 0; i < out.size(); ++i) {
        const float pitch = hz * (1 + 0.25f * drop.next());
        const float body = (0.6f * tone.next(pitch) + 0.25f * octave.next(2 * pitch)) * bodyLevel.next();
        band.run(noise.noise(), 2400, 0.3f);
        top.run(band.band, 6000, 0.0f);
        const float rattle = 1.4f * top.low * rattleLevel.next();
        out[i] = velocity * (body + rattle);
    }
    fadeTail(out, snap * 2);
    return out;
}

// Hi-hat: a ringing band of noise around `centre`, its hiss above 10 kHz
// rolled away; short (closed) or ringing (open).
inline Track hat(float decay, float centre, float velocity, uint64_t seed) {
    Track out(static_cast<size_t>((decay * 6 + 0.01f) * kRate));
    Svf ring, top;
    Rng noise(seed);
    Strike level(0.0006f, decay);
    for (size_t i = 0; i < out.size(); ++i) {
        ring.run(noise.noise(), centre, 0.55f);
        top.run(ring.band, 8000, 0.0f);
        out[i] = 1.6f * velocity * top.low * level.next();
    }
    fadeTail(out, decay * 2);
    return out;
}

// A soft tuned tom, in the key with everything else.
inline Track tom(float note, float velocity) {
    Track out(static_cast<size_t>(0.5f * kRate));
    Sine body;
    const float hz = midiHz(note);
    Decay drop(0.02f);
    Strike level(0.002f, 0.12f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = velocity * body.next(hz * (1 + 0.15f * drop.next())) * level.next();
    fadeTail(out, 0.15f);
    return out;
}

struct BassTone {
    float cutoff = 380;     // filter floor, Hz
    float envAmount = 900;  // filter opening at the note's start, Hz
    float resonance = 0.35f;
    float sub = 0.6f;    // level of the sine an octave below, where that is 55 Hz or more
    float chime = 0.0f;  // level of the struck bell three octaves up
};

inline Track bassNote(const BassTone& tone, float note, float seconds, float velocity) {
    const float release = 0.06f;
    const float chimeTail = tone.chime > 0 ? 0.5f : 0.0f;
    Track out(static_cast<size_t>((std::max(seconds + release, chimeTail) + 0.01f) * kRate));
    Saw saw, saw2;
    Sine sub, carrier, modulator;
    Svf filter;
    const float hz = midiHz(note);
    const float subLevel = note - 12 >= 33 ? tone.sub : 0.0f;  // A1 is the floor
    Decay opening(0.09f), index(0.05f);
    Strike bell(0.0015f, 0.11f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float raw = 0.5f * (saw.next(hz) + saw2.next(hz * 1.004f));
        filter.run(raw, tone.cutoff + tone.envAmount * opening.next(), tone.resonance);
        float s =
            (filter.low + subLevel * sub.next(hz * 0.5f)) * envelope(t, 0.004f, seconds - 0.004f, release);
        if (tone.chime > 0)
            s += tone.chime * bell.next() *
                 carrier.next(8 * hz + 2.0f * index.next() * 8 * hz * modulator.next(8 * hz));
        out[i] = velocity * s;
    }
    fadeTail(out, 0.02f);
    return out;
}

enum class LeadVoice { SoftSaw, Bell, Pluck, Reed, Glass };
constexpr int kLeadVoices = 5;

inline float leadRelease(LeadVoice voice) {
    return voice == LeadVoice::SoftSaw || voice == LeadVoice::Reed || voice == LeadVoice::Glass ? 0.12f
                                                                                                : 0.45f;
}

// One melodic note mixed into `mix` from frame `at`; voice chooses the
// timbre, brightness scales its filter. Frames past the mix's end are dropped.
inline void addLeadNote(Track& mix, long at, float gain, LeadVoice voice, float note, float seconds,
                        float velocity, float brightness) {
    const float release = leadRelease(voice);
    const long frames =
        std::min(static_cast<long>((seconds + release + 0.02f) * kRate), static_cast<long>(mix.size()) - at);
    const float hz = midiHz(note);
    Saw a, b;
    Pulse pulse;
    Sine carrier, modulator, vibrato, second, third;
    Svf filter;
    // The voices' own envelopes: the filter or bell index closing, the strike.
    static constexpr std::array<float, kLeadVoices> closing{0.25f, 0.35f, 0.08f, 0.15f, 0.3f};
    Decay close(closing[static_cast<size_t>(voice)] * (voice == LeadVoice::Glass ? brightness : 1.0f));
    Strike struck(voice == LeadVoice::Bell ? 0.004f : 0.003f, voice == LeadVoice::Bell ? 0.6f : 0.4f);
    for (long i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float closed = close.next();
        float s = 0;
        switch (voice) {
            case LeadVoice::SoftSaw: {
                const float wobble = 1 + 0.003f * vibrato.next(5.2f) * std::min(t / 0.3f, 1.0f);
                filter.run(0.5f * (a.next(hz * wobble) + b.next(hz * wobble * 1.006f)),
                           brightness * (900 + 1400 * closed), 0.25f);
                s = filter.low * envelope(t, 0.015f, seconds - 0.015f, release);
                break;
            }
            case LeadVoice::Bell: {
                const float index = 1.6f * brightness * closed;
                s = carrier.next(hz + index * hz * modulator.next(hz * 2)) * struck.next() *
                    envelope(t, 0.0f, seconds, release);
                break;
            }
            case LeadVoice::Pluck: {
                filter.run(a.next(hz), brightness * (700 + 3000 * closed), 0.2f);
                s = (0.7f * filter.low + 0.3f * carrier.next(hz)) * struck.next() *
                    envelope(t, 0.0f, seconds, release);
                break;
            }
            case LeadVoice::Reed: {
                const float wobble = 1 + 0.004f * vibrato.next(4.6f) * std::min(t / 0.4f, 1.0f);
                filter.run(0.6f * pulse.next(hz * wobble), brightness * (1300 + 600 * closed), 0.3f);
                s = filter.low * envelope(t, 0.025f, seconds - 0.025f, release);
                break;
            }
            case LeadVoice::Glass: {
                const float shimmer = closed;
                s = (carrier.next(hz) + 0.35f * second.next(2 * hz) * shimmer +
                     0.2f * third.next(3 * hz) * shimmer) *
                    envelope(t, 0.01f, seconds - 0.01f, release) * 0.8f;
                break;
            }
        }
        mix[static_cast<size_t>(at + i)] += gain * velocity * s;
    }
}

inline Track leadNote(LeadVoice voice, float note, float seconds, float velocity, float brightness) {
    Track out(static_cast<size_t>((seconds + leadRelease(voice) + 0.02f) * kRate));
    addLeadNote(out, 0, 1.0f, voice, note, seconds, velocity, brightness);
    return out;
}

// A slow, warm pad note: detuned saws under a gentle filter.
inline Track padNote(float note, float seconds, float attack, float release, float cutoff) {
    Track out(static_cast<size_t>((seconds + release) * kRate));
    const float hz = midiHz(note);
    Saw a, b, c;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float raw = (a.next(hz * 0.997f) + b.next(hz) + c.next(hz * 1.0035f)) / 3;
        filter.run(raw, cutoff, 0.1f);
        out[i] = filter.low * envelope(t, attack, std::max(seconds - attack, 0.0f), release);
    }
    return out;
}

// A breath of filtered noise with a faint low tone beneath it.
inline Track breath(float seconds, float cutoff, float toneNote, float toneLevel, uint64_t seed) {
    Track out(static_cast<size_t>(seconds * kRate));
    Svf filter;
    Sine tone;
    Rng noise(seed);
    const float hz = midiHz(toneNote);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        filter.run(noise.noise(), cutoff * (1 - 0.4f * t / seconds), 0.3f);
        const float shape = envelope(t, seconds * 0.25f, 0.0f, seconds * 0.75f);
        out[i] = (filter.low + toneLevel * tone.next(hz)) * shape;
    }
    return out;
}

}  // namespace soundgen
