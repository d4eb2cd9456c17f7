// The video export: the replay on the kit's offscreen run, each frame's
// picture to the video file (and to a PNG file when asked), the sound mixed
// up to each frame's recorded time before the frame runs, a progress line
// on stderr, and where the time went at the end.
#include "desktop/video_export.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/replay_end.h"
#include "game/ofApp.h"
#include "kit/capture/png_file.h"
#include "kit/capture/video_file.h"
#include "kit/capture/video_timeline.h"
#include "kit/kit.h"
#include "kit/offscreen.h"
#include "kit/path_text.h"
#include "kit/platform.h"
#include "kit/printable.h"
#include "summary/summary.h"

namespace {

namespace capture = kit::capture;
using Clock = std::chrono::steady_clock;

constexpr int kSoundRate = 48000;  // what AAC and Opus both take

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

capture::VideoQuality qualityOf(const std::string& name) {
    if (name == "draft") return capture::VideoQuality::Draft;
    if (name == "best") return capture::VideoQuality::Best;
    return capture::VideoQuality::Good;
}

// A line on stderr for the export's progress: redrawn in place a few times a
// second on a terminal, else one line a second.
class Progress {
public:
    explicit Progress(int64_t frames) : frames_(frames), terminal_(isatty(STDERR_FILENO) == 1) {}

    void frameDone(int64_t done, double videoSeconds) {
        const double elapsed = secondsSince(start_);
        const double every = terminal_ ? 0.25 : 1.0;
        if (done < frames_ && elapsed - lastShown_ < every) return;
        lastShown_ = elapsed;
        const double speed = elapsed > 0 ? videoSeconds / elapsed : 0;
        const double left =
            done > 0 ? elapsed * static_cast<double>(frames_ - done) / static_cast<double>(done) : 0;
        char line[160];
        std::snprintf(line, sizeof line,
                      "orrery-drift: video: %lld of %lld frames (%d%%), %.2fx real time, %.0f s left",
                      static_cast<long long>(done), static_cast<long long>(frames_),
                      frames_ > 0 ? static_cast<int>(100 * done / frames_) : 100, speed, left);
        if (terminal_) {
            std::fprintf(stderr, "\r%s\033[K", line);
            if (done >= frames_) std::fputc('\n', stderr);
        } else {
            std::fprintf(stderr, "%s\n", line);
        }
        std::fflush(stderr);
    }

    double elapsed() const { return secondsSince(start_); }

private:
    int64_t frames_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    double lastShown_ = -1;
};

// The sound mixed so far and handed to the video file.
struct SoundTrack {
    capture::VideoFile* video = nullptr;
    int64_t mixed = 0;  // sound frames
    std::vector<float> buffer;
    double seconds = 0;  // spent mixing, and handing the sound on

    // Mixes up to the sound frame at, in pieces of at most a tenth of a second.
    bool mixUpTo(int64_t at, std::string& error) {
        const auto start = Clock::now();
        while (mixed < at) {
            const int n = static_cast<int>(std::min<int64_t>(at - mixed, kSoundRate / 10));
            buffer.resize(static_cast<size_t>(n) * 2);
            kit::mixCapturedSound(buffer.data(), n);
            mixed += n;
            if (video != nullptr && !video->addSound(buffer.data(), n, error)) return false;
        }
        seconds += secondsSince(start);
        return true;
    }
};

// A length as a player reads it: 1:02:03, or 2:03 under an hour.
std::string videoLength(double hours) {
    const auto seconds = static_cast<long long>(hours * 3600 + 0.5);
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

int refuse(const std::string& problem) {
    std::cerr << "orrery-drift: " << problem << "\n";
    return 2;
}

}  // namespace

int exportVideo(const GameOptions& options, kit::recording::Tape tape) {
    namespace rec = kit::recording;
    // The picture and the sound follow one clock: the recorded one with its
    // long gaps shortened, so a small file never asks for an endless video.
    const std::vector<uint64_t> times = capture::videoTimes(capture::recordedFrameTimes(tape));
    const std::vector<int64_t> slots = capture::videoSlots(times);
    const auto frames = static_cast<int64_t>(slots.size());
    // Its length is said before any work, and a longer one than allowed
    // refused: a recording of a few megabytes may stand for days of video.
    const double videoHours =
        frames > 0 ? static_cast<double>(slots.back() + 1) / capture::kVideoRate / 3600 : 0;
    if (videoHours > options.videoMaxHours) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the video would be %.1f hours long, more than the %g --video-max allows", videoHours,
                      options.videoMaxHours);
        return refuse(text);
    }

    // Every output is checked before the run, so a bad one costs nothing.
    std::unique_ptr<capture::VideoFile> video;
    if (!options.videoFile.empty()) {
        capture::VideoSettings settings;
        settings.path = options.videoFile;
        settings.width = options.videoWidth != 0 ? options.videoWidth : std::max(2, tape.width & ~1);
        settings.height = options.videoHeight != 0 ? options.videoHeight : std::max(2, tape.height & ~1);
        settings.quality = qualityOf(options.quality);
        settings.frameRate = capture::kVideoRate;
        settings.soundRate = kSoundRate;
        video = std::make_unique<capture::VideoFile>();
        std::string error;
        if (!video->open(settings, error)) return refuse(error);
    }
    if (!options.videoFramesDir.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(kit::pathOf(options.videoFramesDir), failed);
        if (failed || !std::filesystem::is_directory(kit::pathOf(options.videoFramesDir)))
            return refuse("cannot write frames into " + kit::printable(options.videoFramesDir, 200) + " (" +
                          (failed ? failed.message() : std::string("not a folder")) + ")");
    }

    std::fprintf(stderr, "orrery-drift: %lld frames, a video of %s\n", static_cast<long long>(frames),
                 videoLength(videoHours).c_str());
    kit::chooseStartupSeed(tape.seed);
    rec::startReplay(std::move(tape), rec::Pace::AsFastAsDrawn);
    if (options.mute || !video) {
        kit::muteSound();
    } else if (!kit::captureSound(kSoundRate)) {
        std::cerr << "orrery-drift: OpenAL Soft cannot mix into memory here; the video is silent\n";
        kit::muteSound();
    }
    std::string how, error;
    if (!kit::openOffscreen(how, error)) {
        std::cerr << "orrery-drift: " << error << "\n";
        return 1;
    }
    std::cerr << "orrery-drift: drawing offscreen in " << how << "\n";

    // A signal stops the export with nothing written; a second one, with
    // the unfinished video removed.
    kit::platform::catchStopSignals();
    if (video) kit::platform::removeOnSecondSignal(video->temporaryPath());
    const double cpuAtStart = processCpuSeconds();
    Progress progress(frames);
    SoundTrack sound;
    sound.video = video.get();
    double pngSeconds = 0;
    bool failed = false;

    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    kit::OffscreenRun run;
    // A frame's sound starts at its time on the video's clock.
    run.beforeFrame = [&](int64_t frame) {
        if (frame > frames || failed) return;
        const auto since = static_cast<int64_t>(times[static_cast<size_t>(frame - 1)]);
        if (!sound.mixUpTo(since * kSoundRate / 1000, error)) failed = true;
    };
    run.afterFrame = [&](const kit::FramePicture& picture) {
        const int64_t frame = rec::frameCount();
        if (failed || frame > frames) return false;
        const int64_t slot = slots[static_cast<size_t>(frame - 1)];
        if (video && !video->addPicture(picture.width, picture.height, picture.rgba, false, slot, error)) {
            failed = true;
            return false;
        }
        if (!options.videoFramesDir.empty()) {
            const auto start = Clock::now();
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
            if (!capture::writePng(options.videoFramesDir + name, picture.width, picture.height, picture.rgba,
                                   false, capture::PngSpeed::Fast, error)) {
                failed = true;
                return false;
            }
            pngSeconds += secondsSince(start);
        }
        progress.frameDone(frame, static_cast<double>(slot + 1) / capture::kVideoRate);
        return true;
    };
    run.finished = [] { return rec::replayEnded() || kit::platform::stopSignal() != 0; };
    kit::runOffscreen(*app, run);

    const int64_t endSlot = frames > 0 ? slots.back() + 1 : 0;
    if (!failed && kit::platform::stopSignal() == 0)
        failed = !sound.mixUpTo(endSlot * kSoundRate / capture::kVideoRate, error);
    if (const int signal = kit::platform::stopSignal()) {
        std::cerr << "\norrery-drift: stopped at frame " << rec::frameCount() << "; no video written\n";
        return 128 + signal;
    }
    if (failed || (video && !video->finish(error))) {
        std::cerr << "orrery-drift: " << error << "\n";
        return 2;
    }
    const double wall = progress.elapsed();
    const double cpu = processCpuSeconds() - cpuAtStart;
    const kit::OffscreenTimes drawn = kit::offscreenTimes();
    const capture::VideoTimes encoded = video ? video->times() : capture::VideoTimes{};
    const double videoSeconds = static_cast<double>(endSlot) / capture::kVideoRate;
    std::fprintf(
        stderr,
        "orrery-drift: %lld frames, %.1f s of video in %.1f s (%.2fx real time), CPU %.1f s; drawing %.1f s, "
        "read-back %.1f s, sound mixing %.1f s, PNG files %.1f s, waiting for the encoder %.1f s; "
        "beside them: colour conversion %.1f s, video encoding %.1f s, sound encoding %.1f s\n",
        static_cast<long long>(frames), videoSeconds, wall, wall > 0 ? videoSeconds / wall : 0, cpu,
        drawn.drawing, drawn.readBack, sound.seconds, pngSeconds, encoded.waiting, encoded.colourConversion,
        encoded.videoEncoding, encoded.soundEncoding);

    const std::string summary = simSummary(*app, rec::frameCount(), false).dump();
    std::cout << summary << std::endl;
    app.reset();
    kit::closeOffscreen();
    return endReplay(summary);
}
