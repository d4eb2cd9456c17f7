// The instruments of the sound set: synthesised drums, a filtered bass, three
// lead voices, a soft pad, a bell and a breath of noise. Each renders one note
// into a fresh track that the caller mixes where the note falls.
#pragma once

#include "synth.h"

namespace soundgen {

struct KickTone {
    float lowHz = 48;     // where the pitch sweep lands
    float sweepHz = 110;  // how far above it the sweep starts
    float decay = 0.28f;  // body decay time constant, seconds
};

// Full level; the caller scales each hit.
inline Track kick(const KickTone& tone) {
    Track out(static_cast<size_t>(0.9f * kRate));
    Sine body;
    Svf click;
    Rng noise(7);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = tone.lowHz + tone.sweepHz * std::exp(-t / 0.035f);
        float s = body.next(hz) * strike(t, 0.0015f, tone.decay);
        click.run(noise.noise(), 2500, 0.1f);
        s += 0.25f * click.low * strike(t, 0.0008f, 0.006f);
        out[i] = std::tanh(1.4f * s);
    }
    fadeTail(out, 0.3f);
    return out;
}

inline Track snare(float toneHz, float snap, float velocity, uint64_t seed) {
    Track out(static_cast<size_t>(0.45f * kRate));
    Sine tone;
    Svf band;
    Rng noise(seed);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        band.run(noise.noise(), 4200, 0.2f);
        const float body =
            0.55f * tone.next(toneHz * (1 + 0.3f * std::exp(-t / 0.01f))) * strike(t, 0.001f, 0.06f);
        const float rattle = 0.8f * band.high * strike(t, 0.001f, snap);
        out[i] = velocity * (body + rattle);
    }
    fadeTail(out, 0.15f);
    return out;
}

// Hi-hat: bright noise, short (closed) or ringing (open).
inline Track hat(float decay, float velocity, uint64_t seed) {
    Track out(static_cast<size_t>((decay * 6 + 0.01f) * kRate));
    Svf filter;
    Rng noise(seed);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        filter.run(noise.noise(), 7500, 0.3f);
        out[i] = velocity * filter.high * strike(t, 0.0007f, decay);
    }
    fadeTail(out, decay * 2);
    return out;
}

// A soft tuned tom, in the key with everything else.
inline Track tom(float note, float velocity) {
    Track out(static_cast<size_t>(0.5f * kRate));
    Sine body;
    const float hz = midiHz(note);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] = velocity * body.next(hz * (1 + 0.15f * std::exp(-t / 0.02f))) * strike(t, 0.002f, 0.12f);
    }
    fadeTail(out, 0.15f);
    return out;
}

struct BassTone {
    float cutoff = 380;     // filter floor, Hz
    float envAmount = 900;  // filter opening at the note's start, Hz
    float resonance = 0.35f;
    float sub = 0.6f;  // level of the sine an octave below
};

inline Track bassNote(const BassTone& tone, float note, float seconds, float velocity) {
    const float release = 0.06f;
    Track out(static_cast<size_t>((seconds + release + 0.01f) * kRate));
    Saw saw, saw2;
    Sine sub;
    Svf filter;
    const float hz = midiHz(note);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float raw = 0.5f * (saw.next(hz) + saw2.next(hz * 1.004f));
        filter.run(raw, tone.cutoff + tone.envAmount * std::exp(-t / 0.09f), tone.resonance);
        const float s = filter.low + tone.sub * sub.next(hz * 0.5f);
        out[i] = velocity * s * envelope(t, 0.006f, seconds - 0.006f, release);
    }
    return out;
}

enum class LeadVoice { SoftSaw, Bell, Pluck };

// One melodic note; voice chooses the timbre, brightness scales its filter.
inline Track leadNote(LeadVoice voice, float note, float seconds, float velocity, float brightness) {
    const float release = voice == LeadVoice::SoftSaw ? 0.12f : 0.5f;
    Track out(static_cast<size_t>((seconds + release + 0.02f) * kRate));
    const float hz = midiHz(note);
    Saw a, b;
    Sine carrier, modulator, vibrato;
    Svf filter;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float s = 0;
        switch (voice) {
            case LeadVoice::SoftSaw: {
                const float wobble = 1 + 0.003f * vibrato.next(5.2f) * std::min(t / 0.3f, 1.0f);
                filter.run(0.5f * (a.next(hz * wobble) + b.next(hz * wobble * 1.006f)),
                           brightness * (900 + 1400 * std::exp(-t / 0.25f)), 0.25f);
                s = filter.low * envelope(t, 0.015f, seconds - 0.015f, release);
                break;
            }
            case LeadVoice::Bell: {
                const float index = 1.6f * brightness * std::exp(-t / 0.35f);
                s = carrier.next(hz + index * hz * modulator.next(hz * 2)) * strike(t, 0.004f, 0.6f) *
                    envelope(t, 0.0f, seconds, release);
                break;
            }
            case LeadVoice::Pluck: {
                filter.run(a.next(hz), brightness * (700 + 3000 * std::exp(-t / 0.08f)), 0.2f);
                s = (0.7f * filter.low + 0.3f * carrier.next(hz)) * strike(t, 0.003f, 0.4f) *
                    envelope(t, 0.0f, seconds, release);
                break;
            }
        }
        out[i] = velocity * s;
    }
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
