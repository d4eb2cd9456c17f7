// The video export's speed, as a player makes a video: the built program
// exports a one-minute recording (3600 frames at 1024 x 768, made by the
// headless runner with a wandering pointer) at each quality, drawing
// offscreen on whatever it finds (Mesa's llvmpipe here), and says where its
// time went. One iteration each: an export takes a minute or so.
//
// Time: the export's wall time, start to exit. Counters: cpu_s, the CPU time
// of every thread of the program (the rasteriser's and the encoder's
// included); x_real_time, seconds of video made per second; and the
// program's own account, in seconds: on the drawing thread, drawing_s (the
// frames' update and drawing to the last pixel), readback_s, mixing_s (the
// sound) and waiting_s (for the encoding thread to catch up); on the
// encoding thread beside it, colour_s (scaling and RGB to YUV), encoding_s
// (handing pictures to x264, whose own threads do most of the work, and
// writing its packets) and sound_enc_s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORRERY_BIN_DIR
#error "ORRERY_BIN_DIR must name the folder of the built programs"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh folder under the temporary folder, removed with the object.
struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "orrery-video-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Runs a program of the build to its end, its stdout dropped and its stderr
// into a file; its exit status, or -1.
int run(const std::vector<std::string>& argv, const std::string& errFile) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The one-minute recording, made once for every export.
const std::string& minuteRecording() {
    static Folder folder;
    static const std::string path = [] {
        const std::string file = folder.file("minute.rec");
        const int status = run({std::string(ORRERY_BIN_DIR) + "/sim", "--seed", "7", "--frames", "3600",
                                "--wander", "3", "--record", file},
                               folder.file("sim.err"));
        return status == 0 ? file : std::string();
    }();
    return path;
}

// The program's last line on stderr: where the export's time went.
struct Account {
    long long frames = 0;
    double videoS = 0, wallS = 0, speed = 0, cpuS = 0, drawingS = 0, readBackS = 0, mixingS = 0, pngS = 0,
           waitingS = 0, colourS = 0, encodingS = 0, soundEncodingS = 0;
};

bool readAccount(const std::string& err, Account& a) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (std::sscanf(
                line.c_str(),
                "orrery-drift: %lld frames, %lf s of video in %lf s (%lfx real time), CPU %lf s; "
                "drawing %lf s, read-back %lf s, sound mixing %lf s, PNG files %lf s, waiting for the "
                "encoder %lf s; beside them: colour conversion %lf s, video encoding %lf s, sound "
                "encoding %lf s",
                &a.frames, &a.videoS, &a.wallS, &a.speed, &a.cpuS, &a.drawingS, &a.readBackS, &a.mixingS,
                &a.pngS, &a.waitingS, &a.colourS, &a.encodingS, &a.soundEncodingS) == 13)
            return true;
    }
    return false;
}

void VideoExport(benchmark::State& state, const char* quality) {
    const std::string& recording = minuteRecording();
    if (recording.empty()) {
        state.SkipWithError(
            "the headless runner could not make the recording (are sim and orrery-drift built?)");
        return;
    }
    Folder out;
    for (auto _ : state) {
        const double cpuBefore = childCpuSeconds();
        const auto start = Clock::now();
        const int status = run({std::string(ORRERY_BIN_DIR) + "/orrery-drift", "--replay", recording,
                                "--video", out.file("minute.mp4"), "--quality", quality},
                               out.file("export.err"));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const std::string said = readFile(out.file("export.err"));
        if (status != 0) {
            state.SkipWithError(
                ("the export failed with status " + std::to_string(status) + ":\n" + said).c_str());
            return;
        }
        state.SetIterationTime(wall);
        Account a;
        if (!readAccount(said, a)) {
            state.SkipWithError(("the export did not say where its time went:\n" + said).c_str());
            return;
        }
        state.counters["cpu_s"] = childCpuSeconds() - cpuBefore;
        state.counters["x_real_time"] = a.videoS / wall;
        state.counters["frames"] = static_cast<double>(a.frames);
        state.counters["drawing_s"] = a.drawingS;
        state.counters["readback_s"] = a.readBackS;
        state.counters["mixing_s"] = a.mixingS;
        state.counters["waiting_s"] = a.waitingS;
        state.counters["colour_s"] = a.colourS;
        state.counters["encoding_s"] = a.encodingS;
        state.counters["sound_enc_s"] = a.soundEncodingS;
        const auto how = said.find("drawing offscreen in ");
        if (how != std::string::npos) state.SetLabel(said.substr(how + 21, said.find('\n', how) - how - 21));
    }
}

BENCHMARK_CAPTURE(VideoExport, draft, "draft")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(VideoExport, good, "good")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
