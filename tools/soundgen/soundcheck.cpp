// Measures the sound set as a player hears it, and renders what a player
// hears in the first half minute of a star system.
//
// Usage: soundcheck [--files] <sounds-dir>
//          one line per kind (with --files, also one per file): loudness,
//          peak, low and high shares of power, share of pitched energy in the
//          key, lowest strong partial, brightness of the attack, loop seam;
//          then the in-game loudness
//          gap between each beat at its volume and the median lead.
//        soundcheck --mix <sounds-dir> <out.wav>
//          30 seconds: beat 7 looping at 0.1, lead 12 at 1.0 from the start,
//          the bass chime 12 at 9 s and 19.5 s, the hit cue at 14 s; prints
//          the mix's figures and its loudness every 3 seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "analysis.h"
#include "loudness.h"
#include "sound_set.h"

namespace {

using soundcheck::Figures;

// A linear factor: renderMix multiplies samples by it, and checkSet turns it into decibels, where
// 0.1 is 20 dB down. The label "beat 7 at 0.1 alone" spells the number out, so it has to change
// along with this.
constexpr double kDrumVolume = 0.1;  // the game's volume for beats; leads and chimes play at 1.0

// One analysed file. The kind travels with the figures so that rows can be grouped by it and so
// that loops alone get a seam figure.
struct Measured {
    std::string name;
    soundgen::Kind kind;
    Figures figures;
};

// Takes its own copy because sorting reorders the values. An even count averages the middle two:
// -22, -21, -20 and -18 give -20.5. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

// The column widths here mirror the format in printFile, so change both together or the table no
// longer lines up.
void printHeader(const char* first) {
    std::printf("%-18s %5s %6s %6s %6s %6s %6s %6s %6s %7s %6s %6s\n", first, "sec", "LUFS", "peak", "<60Hz",
                "<100Hz", ">10kHz", "in key", "lowest", "low pk", "attack", "seam");
}

// Turns a share of 1 into a whole percentage, so 0.256 prints as "26%". Callers pass c_str() of
// the result straight to printf, which works because the temporary string lives until that call
// has finished.
std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100 * share);
    return text;
}

void printFile(const Measured& m) {
    const Figures& f = m.figures;
    // Sounds that are not loops keep the dash. For loops both values are scaled to 16-bit steps,
    // so a seamStep of 0.01 shows as 328, followed by seamAround in the same unit.
    std::string seam = "-";
    if (soundgen::isLoop(m.kind))
        seam = std::to_string(std::lround(f.seamStep * 32768)) + "/" +
               std::to_string(std::lround(f.seamAround * 32768));
    std::printf("%-18s %5.1f %6.1f %6.1f %6s %6s %6s %6s %6.1f %7.1f %6s %6s\n", m.name.c_str(), f.seconds,
                f.lufs, f.peakDb, percent(f.below60).c_str(), percent(f.below100).c_str(),
                percent(f.above10k).c_str(), percent(f.inKey).c_str(), f.lowestHz, f.lowPeakHz,
                percent(f.attackBright).c_str(), seam.c_str());
}

// One line per kind: the loudness range, and each other figure at its worst.
void printKind(soundgen::Kind kind, const std::vector<Measured>& all) {
    std::vector<double> lufs, seconds;
    // Each figure starts at the end its worst case moves away from: those that are bad when high
    // start low and are raised by max, while key, lowest and attack start high and are lowered by
    // min.
    double peak = -200, below60 = 0, below100 = 0, above10k = 0, key = 1, lowest = 1e9, attack = 1, seam = 0;
    for (const Measured& m : all) {
        if (m.kind != kind) continue;
        const Figures& f = m.figures;
        lufs.push_back(f.lufs);
        seconds.push_back(f.seconds);
        peak = std::max(peak, f.peakDb);
        below60 = std::max(below60, f.below60);
        below100 = std::max(below100, f.below100);
        above10k = std::max(above10k, f.above10k);
        key = std::min(key, f.inKey);
        lowest = std::min(lowest, f.lowestHz);
        attack = std::min(attack, f.attackBright);
        // The seam is a ratio here, not the pair printFile shows: a step of 0.02 against 0.01
        // around it gives 2.00. The test avoids dividing by zero, and such a file leaves the worst
        // value as it was.
        if (f.seamAround > 0) seam = std::max(seam, f.seamStep / f.seamAround);
    }
    // A kind with no files gets no row; the dereferenced min_element and max_element below also
    // need at least one value.
    if (lufs.empty()) return;
    char range[32];
    std::snprintf(range, sizeof range, "%.1f..%.1f", *std::min_element(lufs.begin(), lufs.end()),
                  *std::max_element(lufs.begin(), lufs.end()));
    char seamText[16] = "-";
    if (soundgen::isLoop(kind)) std::snprintf(seamText, sizeof seamText, "%.2f", seam);
    std::printf("%-8s %3zu %5.1f %12s %6.1f %6s %6s %6s %6s %6.1f %6s %6s\n", soundgen::kindName(kind),
                lufs.size(), median(seconds), range, peak, percent(below60).c_str(),
                percent(below100).c_str(), percent(above10k).c_str(), percent(key).c_str(), lowest,
                percent(attack).c_str(), seamText);
}

int checkSet(const std::string& folder, bool perFile) {
    std::vector<Measured> all;
    for (const soundgen::Family& family : soundgen::families())
        for (const int n : soundgen::numbers(family)) {
            Measured m{soundgen::fileName(family, n), family.kind, {}};
            std::vector<float> samples;
            int rate = 0;
            // The rate must match because the K-weighting coefficients and block lengths in
            // loudness.h are fixed for 44.1 kHz. One unreadable file ends the run before any table
            // is printed, so a table always covers the whole set.
            if (!soundcheck::readWav(folder + "/" + m.name, samples, rate) || rate != 44100) {
                std::fprintf(stderr, "soundcheck: cannot read %s/%s as mono 44.1 kHz\n", folder.c_str(),
                             m.name.c_str());
                return 1;
            }
            m.figures = soundcheck::analyse(samples, soundgen::isLoop(family.kind));
            all.push_back(m);
        }
    if (perFile) {
        printHeader("file");
        for (const Measured& m : all) printFile(m);
        std::printf("\n");
    }
    std::printf("%-8s %3s %5s %12s %6s %6s %6s %6s %6s %6s %6s %6s\n", "kind", "n", "sec", "LUFS", "peak",
                "<60Hz", "<100Hz", ">10kHz", "in key", "lowest", "attack", "seam");
    std::printf("%-8s %3s %5s %12s %6s %6s %6s %6s %6s %6s %6s %6s\n", "", "", "median", "min..max", "max",
                "max", "max", "max", "min", "min Hz", "min", "max");
    // The row order is written out by hand, so a new Kind is measured but gets no row until it is
    // added here.
    for (const soundgen::Kind kind : {soundgen::Kind::Beat, soundgen::Kind::Kick, soundgen::Kind::Bass,
                                      soundgen::Kind::Lead, soundgen::Kind::Calm, soundgen::Kind::Intro,
                                      soundgen::Kind::Explore, soundgen::Kind::Hush, soundgen::Kind::Touch})
        printKind(kind, all);

    std::vector<double> leads;
    for (const Measured& m : all)
        if (m.kind == soundgen::Kind::Lead) leads.push_back(m.figures.lufs);
    const double leadMedian = median(leads);
    double widest = -1e9, narrowest = 1e9;
    for (const Measured& m : all) {
        if (m.kind != soundgen::Kind::Beat) continue;
        // Positive when the beat is quieter than the lead. A beat at -9.5 LUFS plays at -29.5,
        // which is 9.5 LU under a median lead of -20.
        const double gap = leadMedian - (m.figures.lufs + 20 * std::log10(kDrumVolume));
        widest = std::max(widest, gap);
        narrowest = std::min(narrowest, gap);
    }
    std::printf(
        "\nin game (beat at %.1f, lead at 1.0): beats sit %.1f to %.1f LU under the median lead (%.1f "
        "LUFS)\n",
        kDrumVolume, narrowest, widest, leadMedian);
    return 0;
}

// Reports its own failure, so renderMix can chain the calls and simply return at the first false.
bool load(const std::string& path, std::vector<float>& samples) {
    int rate = 0;
    if (soundcheck::readWav(path, samples, rate) && rate == 44100) return true;
    std::fprintf(stderr, "soundcheck: cannot read %s as mono 44.1 kHz\n", path.c_str());
    return false;
}

// The start is cut down to a whole frame, so 19.5 s is frame 859950. The mix never grows: whatever
// part of the sound runs past its end is dropped. atSeconds must not be negative.
void addAt(std::vector<float>& mix, const std::vector<float>& sound, double atSeconds, double gain) {
    const auto at = static_cast<size_t>(atSeconds * 44100);
    for (size_t i = 0; i < sound.size() && at + i < mix.size(); ++i)
        mix[at + i] += static_cast<float>(gain) * sound[i];
}

void printFigures(const char* what, const Figures& f) {
    std::printf(
        "%-22s %6.1f LUFS, peak %5.1f dBFS, %s below 60 Hz, %s below 100 Hz, %s above 10 kHz, %s of the "
        "pitched energy in the key\n",
        what, f.lufs, f.peakDb, percent(f.below60).c_str(), percent(f.below100).c_str(),
        percent(f.above10k).c_str(), percent(f.inKey).c_str());
}

int renderMix(const std::string& folder, const std::string& outPath) {
    std::vector<float> beat, lead, chime, hit;
    // These names are spelled out rather than built by fileName: prefix "beat140" and number 7
    // make beat1407.wav. A changed prefix in families() must be repeated here.
    if (!load(folder + "/beat1407.wav", beat) || !load(folder + "/synthLead012.wav", lead) ||
        !load(folder + "/bassDB012.wav", chime) || !load(folder + "/hush.wav", hit))
        return 1;
    const size_t frames = 30 * 44100;
    // The beat has its own track so that it can be measured alone once the mix is made.
    std::vector<float> beatPart(frames, 0.0f), rest(frames, 0.0f);
    // The remainder wraps to the loop's first frame straight after its last, with no gap.
    for (size_t i = 0; i < frames; ++i) beatPart[i] = static_cast<float>(kDrumVolume) * beat[i % beat.size()];
    addAt(rest, lead, 0, 1.0);
    addAt(rest, chime, 9.0, 1.0);
    addAt(rest, chime, 19.5, 1.0);
    addAt(rest, hit, 14.0, 1.0);
    std::vector<float> mix(frames);
    for (size_t i = 0; i < frames; ++i) mix[i] = beatPart[i] + rest[i];
    if (!soundcheck::writeWav(outPath, mix)) {
        std::fprintf(stderr, "soundcheck: cannot write %s\n", outPath.c_str());
        return 1;
    }
    // Measured as one-shots, since a 30-second excerpt does not run back into its own start.
    printFigures("mix", soundcheck::analyse(mix, false));
    printFigures("beat 7 at 0.1 alone", soundcheck::analyse(beatPart, false));
    printFigures("lead 12 alone", soundcheck::analyse(lead, false));
    std::printf("lead 12 lasts %.1f s\n", static_cast<double>(lead.size()) / 44100);
    std::printf("loudness every 3 s:");
    // Ten windows of 132300 frames; the <= admits the last, which ends exactly at the mix's end.
    // Each call starts with fresh filters and its own gate, so a quiet window is not gated against
    // louder ones.
    for (size_t at = 0; at + 3 * 44100 <= frames; at += 3 * 44100)
        std::printf(" %.1f", soundcheck::lufsOf(soundgen::gatedPower(mix.data() + at, 3 * 44100, false)));
    std::printf(" LUFS\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--mix") == 0) return renderMix(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--files") == 0) return checkSet(argv[2], true);
    // The dash test keeps a lone "--files" or "--mix" from being taken as a folder; it falls
    // through to the usage text and exit code 2, while file errors return 1.
    if (argc == 2 && argv[1][0] != '-') return checkSet(argv[1], false);
    std::fprintf(
        stderr, "usage: soundcheck [--files] <sounds-dir>\n       soundcheck --mix <sounds-dir> <out.wav>\n");
    return 2;
}
