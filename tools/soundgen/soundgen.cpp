// The game's sound set, synthesised: every file the game names, written as
// 16-bit PCM WAV at 44.1 kHz into the folder given on the command line.
// Usage: soundgen <out-dir>
#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "compose.h"

namespace soundgen {
namespace {

// Loudness of each kind of file, RMS in dBFS; every file of a kind is brought
// to its kind's level so that stems swap without jumps.
enum class Kind { Beat, Kick, Bass, Lead, Calm, Intro, Explore, Hush, Touch };

float targetDb(Kind kind) {
    switch (kind) {
        case Kind::Beat:
            return -14;
        case Kind::Kick:
            return -14;
        case Kind::Bass:
            return -17;
        case Kind::Lead:
            return -20;
        case Kind::Calm:
            return -21;
        case Kind::Intro:
            return -21;
        case Kind::Explore:
            return -20;
        case Kind::Hush:
            return -27;
        case Kind::Touch:
            return -26;
    }
    return -20;
}

constexpr float kPeakLimit = 0.8709636f;  // -1.2 dBFS, a margin under -1 dBFS for rounding

struct Job {
    std::string name;  // file name under sounds/
    Kind kind;
    std::function<Track()> make;
};

std::vector<Job> soundSet() {
    std::vector<Job> jobs;
    auto numbered = [](const char* prefix, int n) {
        return std::string(prefix) + std::to_string(n) + ".wav";
    };
    jobs.push_back({"introVORNAL.wav", Kind::Intro, intro});
    for (int n = 1; n <= 63; ++n)
        jobs.push_back({numbered("beat140", n), Kind::Beat, [n] { return beatLoop(n); }});
    for (int k = 1; k <= 5; ++k)
        jobs.push_back({numbered("kicker", k), Kind::Kick, [k] { return kickLoop(k); }});
    for (int b = 0; b <= 51; ++b)
        jobs.push_back({numbered("bassDB0", b), Kind::Bass, [b] { return bassPhrase(b); }});
    for (int l = 1; l <= 49; ++l)
        jobs.push_back({numbered("synthLead0", l), Kind::Lead, [l] { return leadPhrase(l); }});
    jobs.push_back({"leaving1.wav", Kind::Calm, calmLead});
    for (int e = 1; e <= 4; ++e)
        jobs.push_back({numbered("explore", e), Kind::Explore, [e] { return exploreCue(e); }});
    jobs.push_back({"hush.wav", Kind::Hush, [] { return hushCue(false); }});
    jobs.push_back({"hush2.wav", Kind::Hush, [] { return hushCue(true); }});
    jobs.push_back({"medtouch.wav", Kind::Touch, touchCue});
    return jobs;
}

// Brings the track to its kind's loudness; a track whose peaks would pass
// the limit is held at the limit instead.
void normalise(Track& track, Kind kind) {
    if (kind == Kind::Beat || kind == Kind::Kick) {
        // Drums go through a soft saturation first: rounder hits, more body.
        const float top = peak(track);
        if (top > 0)
            for (float& s : track) s = std::tanh(2.0f * s / top) / std::tanh(2.0f);
    }
    const float level = rms(track), top = peak(track);
    if (level <= 0 || top <= 0) return;
    const float gain = std::min(std::pow(10.0f, targetDb(kind) / 20) / level, kPeakLimit / top);
    for (float& s : track) s *= gain;
}

bool write(const std::string& path, const Track& track) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> pcm(track.size());
    for (size_t i = 0; i < track.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(track[i], -1.0f, 1.0f) * 32767.0f));
    const bool ok = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
                    static_cast<sf_count_t>(pcm.size());
    sf_close(file);
    return ok;
}

}  // namespace
}  // namespace soundgen

int main(int argc, char** argv) {
    using namespace soundgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <out-dir>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot make %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    const std::vector<Job> jobs = soundSet();
    std::atomic<size_t> nextJob{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            Track track = jobs[i].make();
            normalise(track, jobs[i].kind);
            const std::string path = (out / jobs[i].name).string();
            if (!write(path, track)) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
                failed = true;
            }
        }
    };
    std::thread helper(work);
    work();
    helper.join();
    return failed ? 1 : 0;
}
