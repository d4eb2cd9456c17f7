/*
 * Measures a mono sound and moves it to and from 16-bit WAV files. analyse() takes loudness, peak
 * and loop seam from the samples, then cuts them into frames that Fft turns into power spectra.
 * Each spectrum is searched for pitches by itself and also added to a total, from which the band
 * shares and the lowest peaks come. Frequencies are computed for 44100 Hz whatever the source, so
 * readWav() reports the file's rate and leaves comparing it to the caller.
 */
#include "analysis.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "loudness.h"

namespace soundcheck {
namespace {

constexpr double kRate = 44100;
// Must stay a power of two, since the butterflies double their span up to it and reversed()
// mirrors exactly its index bits.
constexpr size_t kWindow = 8192;  // 5.4 Hz a bin: enough to tell 55 Hz from 60 Hz
constexpr double kBinHz = kRate / kWindow;

// In-place radix-2 FFT of kWindow points.
class Fft {
public:
    Fft() : cosines_(kWindow / 2), sines_(kWindow / 2), hann_(kWindow) {
        for (size_t i = 0; i < kWindow / 2; ++i) {
            cosines_[i] = std::cos(2 * std::numbers::pi * static_cast<double>(i) / kWindow);
            sines_[i] = -std::sin(2 * std::numbers::pi * static_cast<double>(i) / kWindow);
        }
        for (size_t i = 0; i < kWindow; ++i)
            hann_[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kWindow);
    }

    // Power of each bin up to the Nyquist frequency, of a Hann-windowed frame.
    void power(const float* frame, size_t count, std::vector<double>& out) {
        // Clearing first pads a short last frame with zeros. `count` must not exceed kWindow.
        re_.assign(kWindow, 0.0);
        im_.assign(kWindow, 0.0);
        // Storing the input in bit-reversed order lets the butterflies work in place and leave the
        // bins in natural order.
        for (size_t i = 0; i < count; ++i) re_[reversed(i)] = hann_[i] * frame[i];
        for (size_t half = 1; half < kWindow; half *= 2) {
            const size_t stride = kWindow / (2 * half);
            for (size_t start = 0; start < kWindow; start += 2 * half)
                for (size_t k = 0; k < half; ++k) {
                    const double c = cosines_[k * stride], s = sines_[k * stride];
                    const size_t a = start + k, b = a + half;
                    const double tr = re_[b] * c - im_[b] * s, ti = re_[b] * s + im_[b] * c;
                    // b is written before a, because both results need the old value of a.
                    re_[b] = re_[a] - tr;
                    im_[b] = im_[a] - ti;
                    re_[a] += tr;
                    im_[a] += ti;
                }
        }
        // For real input the upper half mirrors the lower, so bins 0 to 4096 hold everything. The
        // powers are not scaled.
        out.resize(kWindow / 2 + 1);
        for (size_t k = 0; k <= kWindow / 2; ++k) out[k] = re_[k] * re_[k] + im_[k] * im_[k];
    }

private:
    // Mirrors the 13 index bits: 1 becomes 4096 and 3 becomes 6144.
    static size_t reversed(size_t i) {
        size_t r = 0;
        for (size_t bit = kWindow >> 1; bit > 0; bit >>= 1, i >>= 1) r = (r << 1) | (i & 1);
        return r;
    }
    std::vector<double> cosines_, sines_, hann_, re_, im_;
};

size_t binOf(double hz) { return static_cast<size_t>(hz / kBinHz); }

// A peak's frequency from the parabola through the log powers around it.
double peakHz(const std::vector<double>& p, size_t k) {
    const double a = std::log(p[k - 1] + 1e-300), b = std::log(p[k] + 1e-300),
                 c = std::log(p[k + 1] + 1e-300);
    const double curve = a - 2 * b + c;
    // Only a downward curve has a maximum. Log powers 1, 3, 2 give a curve of -3 and a shift of
    // +1/6 of a bin, towards the stronger neighbour.
    const double shift = curve < 0 ? 0.5 * (a - c) / curve : 0.0;
    return (static_cast<double>(k) + std::clamp(shift, -0.5, 0.5)) * kBinHz;
}

// Strict on the left and not on the right, so two equal top bins count as one peak. k needs two
// bins on either side.
bool isLocalPeak(const std::vector<double>& p, size_t k) {
    return p[k] > p[k - 1] && p[k] >= p[k + 1] && p[k] > p[k - 2] && p[k] >= p[k + 2];
}

// The pitched parts of one frame: peaks that stand 12 dB above the spectrum
// three bins either side (a Hann-windowed tone falls 31 dB there, noise does
// not) and lie within 40 dB of the frame's strongest. Adds their energy to
// `pitched` and, for those on a note of the key, to `onKey`.
void tallyPitches(const std::vector<double>& p, double& pitched, double& onKey) {
    // Starts at bin 7 + 3 = 10, about 54 Hz, so that p[k - 3] never reaches below bin 7.
    const size_t low = binOf(40) + 3, high = binOf(4000);
    double strongest = 0;
    for (size_t k = low; k < high; ++k) strongest = std::max(strongest, p[k]);
    if (strongest <= 1e-12) return;
    for (size_t k = low; k < high; ++k) {
        if (!isLocalPeak(p, k) || p[k] < strongest * 1e-4) continue;
        if (p[k] < 16 * std::max(p[k - 3], p[k + 3])) continue;
        // The window spreads a tone into the bins beside its peak, so their power belongs to it.
        const double energy = p[k - 1] + p[k] + p[k + 1];
        pitched += energy;
        const double hz = peakHz(p, k);
        // inKey() rounds to the nearest note, so the distance is checked too: 450 Hz rounds to A
        // but is 39 cents sharp, and counts as pitched only.
        if (inKey(hz) && std::fabs(centsOff(hz)) <= 30) onKey += energy;
    }
}

// Share of power above 500 Hz in the first 100 ms, through a 12 dB/octave
// high-pass (Butterworth, bilinear).
double attackBrightness(const std::vector<float>& samples) {
    const size_t n = std::min(samples.size(), static_cast<size_t>(kRate / 10));
    const double w = 2 * std::numbers::pi * 500 / kRate, alpha = std::sin(w) / std::sqrt(2.0),
                 c = std::cos(w);
    const double a0 = 1 + alpha;
    // The coefficients are divided by a0, which the filter therefore does not take.
    soundgen::Biquad highPass{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0,
                              (1 - alpha) / a0};
    double all = 0, high = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = samples[i], y = highPass.run(x);
        all += x * x;
        high += y * y;
    }
    return all > 0 ? high / all : 0;
}

}  // namespace

// -200 stands for silence, whose logarithm would be minus infinity; the peak level uses the same
// floor.
double lufsOf(double gatedPower) { return gatedPower > 0 ? -0.691 + 10 * std::log10(gatedPower) : -200; }

// Runs from -50 to 50, positive when sharp. hz must be above zero.
double centsOff(double hz) {
    const double semitones = 12 * std::log2(hz / 440.0);
    return 100 * (semitones - std::round(semitones));
}

bool inKey(double hz) {
    const long note = std::lround(12 * std::log2(hz / 440.0)) + 69;  // MIDI number
    // % keeps the sign in C++, so a note of -3 gives -3, and the added 12 brings it to 9, an A.
    switch (((note % 12) + 12) % 12) {
        case 9:  // A
        case 0:  // C
        case 2:  // D
        case 4:  // E
        case 7:  // G
            return true;
        default:
            return false;
    }
}

Figures analyse(const std::vector<float>& samples, bool loop) {
    Figures f;
    const size_t n = samples.size();
    if (n == 0) return f;
    f.seconds = static_cast<double>(n) / kRate;
    f.lufs = lufsOf(soundgen::gatedPower(samples.data(), n, loop));

    double top = 0;
    for (const float s : samples) top = std::max(top, static_cast<double>(std::fabs(s)));
    f.peakDb = top > 0 ? 20 * std::log10(top) : -200;

    // The length test keeps the two stretches of 63 steps, one at each end, from overlapping.
    if (loop && n > 128) {
        // On repeat the last sample is followed by the first. The largest step near either end
        // gives a scale for judging whether that jump stands out.
        f.seamStep = std::fabs(samples.front() - samples.back());
        for (size_t i = 1; i < 64; ++i) {
            f.seamAround =
                std::max(f.seamAround, static_cast<double>(std::fabs(samples[i] - samples[i - 1])));
            f.seamAround =
                std::max(f.seamAround, static_cast<double>(std::fabs(samples[n - i] - samples[n - i - 1])));
        }
    }

    f.attackBright = attackBrightness(samples);

    Fft fft;
    std::vector<double> frame, total(kWindow / 2 + 1, 0.0);
    double pitched = 0, onKey = 0;
    for (size_t at = 0; at < n; at += kWindow) {
        // Frames do not overlap, and the last may be short.
        fft.power(samples.data() + at, std::min(kWindow, n - at), frame);
        for (size_t k = 0; k < frame.size(); ++k) total[k] += frame[k];
        tallyPitches(frame, pitched, onKey);
    }
    f.inKey = pitched > 0 ? onKey / pitched : 0;

    double all = 0, under60 = 0, under100 = 0, over10k = 0;
    for (size_t k = 0; k < total.size(); ++k) {
        const double hz = static_cast<double>(k) * kBinHz;
        all += total[k];
        // The low bands are nested: power at 50 Hz counts in both.
        if (hz < 60) under60 += total[k];
        if (hz < 100) under100 += total[k];
        if (hz > 10000) over10k += total[k];
    }
    if (all > 0) {
        f.below60 = under60 / all;
        f.below100 = under100 / all;
        f.above10k = over10k / all;
    }

    double strongest = 0;
    for (size_t k = 2; k < binOf(4000); ++k)
        if (isLocalPeak(total, k)) strongest = std::max(strongest, total[k]);
    double strongestLow = 0;
    for (size_t k = 2; k < binOf(4000); ++k) {
        // Peaks more than 20 dB below the strongest are ignored.
        if (!isLocalPeak(total, k) || total[k] < strongest * 0.01) continue;
        const double hz = peakHz(total, k);
        // Bins run upwards, so the first peak kept is the lowest, while lowPeakHz is the strongest
        // under 150 Hz. With power 2 at 55 Hz and 9 at 110 Hz they are 55 and 110.
        if (f.lowestHz == 0) f.lowestHz = hz;
        if (hz < 150 && total[k] > strongestLow) {
            strongestLow = total[k];
            f.lowPeakHz = hz;
        }
    }
    return f;
}

bool readWav(const std::string& path, std::vector<float>& samples, int& rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return false;
    if (info.channels != 1) {
        sf_close(file);
        return false;
    }
    samples.resize(static_cast<size_t>(info.frames));
    std::vector<short> pcm(samples.size());
    const sf_count_t got = sf_readf_short(file, pcm.data(), info.frames);
    sf_close(file);
    for (size_t i = 0; i < pcm.size(); ++i) samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    rate = info.samplerate;
    // A short read returns false although samples and rate are already set, so callers must not
    // use them then.
    return got == info.frames;
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(kRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> pcm(samples.size());
    // Clamping comes before the cast, since a louder sample would not fit a short. Scaling by
    // 32767 keeps +1 in range; read back over 32768 it is slightly below 1.
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    const bool ok = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
                    static_cast<sf_count_t>(pcm.size());
    sf_close(file);
    return ok;
}

}  // namespace soundcheck
