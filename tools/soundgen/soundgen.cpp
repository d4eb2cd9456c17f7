// The game's sound set, synthesised: every file the game names, written as
// 16-bit PCM WAV at 44.1 kHz into the folder given on the command line.
// Usage: soundgen <out-dir>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "render.h"

namespace soundgen {
namespace {

struct Job {
    std::string name;  // file name under sounds/
    Kind kind;
    int number;
};

// Queue order matters: the workers in main take jobs from the front.
std::vector<Job> soundSet() {
    std::vector<Job> jobs;
    for (const Family& family : families())
        for (const int n : numbers(family)) jobs.push_back({fileName(family, n), family.kind, n});
    // Longest first, so the two workers finish together.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        // True sorts above false, so Lead jobs move to the front; two jobs on the same side
        // compare equal and keep their family order.
        return (a.kind == Kind::Lead) > (b.kind == Kind::Lead);
    });
    return jobs;
}

// Replaces any existing file at path. Returns false if it can't be opened or takes fewer samples
// than given.
bool write(const std::string& path, const Track& track) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> pcm = toPcm(track);
    // The count is in samples, which equals frames only because the file is mono.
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
    // A folder that already exists is no error here.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot make %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    const std::vector<Job> jobs = soundSet();
    // Shared by both workers; the atomic increment hands each index to just one of them.
    std::atomic<size_t> nextJob{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // With 3 jobs, indices 0 to 2 are rendered, then the workers draw 3 and 4 and stop.
        for (size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            const Track track = renderSound(jobs[i].kind, jobs[i].number);
            const std::string path = (out / jobs[i].name).string();
            if (!write(path, track)) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
                // The loop carries on, so one bad file doesn't cost the rest.
                failed = true;
            }
        }
    };
    std::thread helper(work);
    work();
    // The helper uses main's locals by reference, so it must end before failed is read and they go
    // away.
    helper.join();
    return failed ? 1 : 0;
}
