// Videos of recordings made by the built game: without a display, what
// ffprobe and ffmpeg read in the file; under the test display, its frames
// against the window replay's, pixel for pixel before encoding and by PSNR
// after; and bad outputs refused before anything is written.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>

#include "e2e/e2e_support.h"

namespace e2e {
namespace {

const std::string kRecording = std::string(ORRERY_SOURCE_DIR) + "/tests/data/star-system.rec";

// What the recording holds: its frames (without the start-up frame 0), the
// clock of the first and last, and its summary line.
struct Recorded {
    int frames = 0;
    long firstMs = -1, lastMs = -1;
    std::string summary;
};

Recorded readRecording(const std::string& path) {
    Recorded r;
    for (const auto& line : lines(readFile(path))) {
        if (line.rfind("summary ", 0) == 0) r.summary = line.substr(8);
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || line.rfind("0 ", 0) == 0)
            continue;
        ++r.frames;
        const auto t = line.find(" t");
        if (t == std::string::npos) continue;
        const long ms = std::atol(line.c_str() + t + 2);
        if (r.firstMs < 0) r.firstMs = ms;
        r.lastMs = ms;
    }
    return r;
}

nlohmann::json probe(const std::string& file) {
    const std::string out =
        capture({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-show_entries",
                 "stream=codec_type,codec_name,pix_fmt,r_frame_rate,nb_read_frames,width,height:"
                 "format=duration",
                 "-of", "json", file},
                nullptr, 120s);
    return nlohmann::json::parse(out, nullptr, false);
}

nlohmann::json streamOf(const nlohmann::json& probed, const std::string& type) {
    for (const auto& s : probed["streams"])
        if (s["codec_type"] == type) return s;
    return {};
}

// The graphics and codec libraries keep memory to the end; only the game's own leaks matter here.
Process::Env noDisplay() {
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"ASAN_OPTIONS", "detect_leaks=0"}};
}
Process::Env withDisplay() { return {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}}; }

TEST(VideoOfARecording, WithoutADisplayIsH264AndAacAt60FpsFrameForFrameWithTheRecordedSound) {
    const Recorded recorded = readRecording(kRecording);
    ASSERT_GT(recorded.frames, 500);
    TempFolder dir;
    const std::string video = dir.file("run.mp4");
    Process game({gamePath(), "--replay", kRecording, "--video", video}, noDisplay());
    ASSERT_TRUE(game.wait(600s)) << "still making the video after ten minutes";
    ASSERT_EQ(game.exitCode(), 0) << game.describeEnd() << "\n" << game.err();
    EXPECT_EQ(game.out(), recorded.summary + "\n") << "the summary every replay prints, the recorded one";
    EXPECT_NE(game.err().find("drawing offscreen in a surfaceless EGL context"), std::string::npos)
        << game.err();

    const auto probed = probe(video);
    ASSERT_TRUE(probed.is_object()) << "ffprobe cannot read the video";
    const auto picture = streamOf(probed, "video"), sound = streamOf(probed, "audio");
    EXPECT_EQ(picture["codec_name"], "h264");
    EXPECT_EQ(picture["pix_fmt"], "yuv420p");
    EXPECT_EQ(picture["r_frame_rate"], "60/1");
    EXPECT_EQ(picture["width"], 1024);
    EXPECT_EQ(picture["height"], 768);
    EXPECT_EQ(picture["nb_read_frames"], std::to_string(recorded.frames)) << "every recorded frame once";
    EXPECT_EQ(sound["codec_name"], "aac");
    // The recording lasts from its first frame's clock to one frame past its last.
    const double recordedSeconds = static_cast<double>(recorded.lastMs - recorded.firstMs) / 1000 + 1.0 / 60;
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), recordedSeconds, 1.0 / 30);

    // The game starts its music at start-up, before the first frame: the
    // sound begins within the video's first frame, and is not silent.
    const std::string wave = dir.file("sound.wav");
    int code = -1;
    capture(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", video, "-map", "0:a", "-ac", "1", "-c:a", "pcm_s16le", wave},
        &code, 120s);
    ASSERT_EQ(code, 0);
    int rate = 0;
    const auto samples = readWaveSamples(wave, nullptr, &rate);
    ASSERT_EQ(rate, 48000);
    EXPECT_NEAR(static_cast<double>(samples.size()) / rate, recordedSeconds, 1.0 / 30);
    const auto first =
        std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 0.01f; });
    ASSERT_NE(first, samples.end()) << "the sound is silent";
    EXPECT_LE(first - samples.begin(), rate / 60) << "the first cue starts later than its recorded time";
    double squares = 0;
    for (const float s : samples) squares += static_cast<double>(s) * s;
    EXPECT_GT(std::sqrt(squares / static_cast<double>(samples.size())), 0.01) << "the music plays throughout";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 2)
        << "the video and the test's own sound file, nothing else";
}

// A PNG file's picture.
Image pictureOf(const std::string& png, TempFolder& dir) {
    const std::string ppm = dir.file("picture.ppm");
    int code = -1;
    capture({"/usr/bin/convert", png, "ppm:" + ppm}, &code);
    return code == 0 ? parsePpm(readFile(ppm)) : Image{};
}

// The PSNR of the video's frame n (from 1) against a picture, as FFmpeg's
// psnr filter gives it: the picture converted into the video's own colours
// (BT.709, limited range, 4:2:0), the mean of the three planes' errors. Its
// colours are what an encoder is measured by; against RGB, 4:2:0 alone costs
// a frame of thin coloured lines its last few dB, encoded losslessly or not.
double psnrOfFrame(const std::string& video, int n, const std::string& picture) {
    const std::string graph = "[0:v]select=eq(n\\," + std::to_string(n - 1) +
                              "),setpts=PTS-STARTPTS[v];[1:v]scale=out_color_matrix=bt709:out_range=tv:flags="
                              "accurate_rnd+full_chroma_int,format=yuv420p[p];[v][p]psnr";
    Process ffmpeg({"/usr/bin/ffmpeg", "-hide_banner", "-nostats", "-i", video, "-i", picture,
                    "-filter_complex", graph, "-frames:v", "1", "-f", "null", "-"});
    if (!ffmpeg.wait(120s) || ffmpeg.exitCode() != 0) return -1;
    const std::string said = ffmpeg.err();
    const auto at = said.find("average:");
    return at == std::string::npos ? -1 : std::atof(said.c_str() + at + 8);
}

TEST(VideoOfARecording, ShowsTheWindowReplaysFramesPixelForPixelBeforeEncodingAndWithin40DbAfter) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    if (!fs::exists(binDir() + "/real_frame_shots"))
        GTEST_SKIP() << "needs real_frame_shots (built with the benchmarks)";
    TempFolder dir;
    const std::string video = dir.file("run.mp4"), frames = dir.file("frames"), shots = dir.file("shots");
    const std::vector<int> chosen{1, 150, 300, 450, 594};
    Process game({gamePath(), "--replay", kRecording, "--video", video, "--video-frames", frames},
                 withDisplay());
    std::vector<std::string> shoot{binDir() + "/real_frame_shots", "replay", kRecording, shots};
    for (const int n : chosen) shoot.push_back(std::to_string(n));
    Process window(shoot, withDisplay());
    ASSERT_TRUE(game.wait(600s));
    ASSERT_EQ(game.exitCode(), 0) << game.err();
    EXPECT_NE(game.err().find("drawing offscreen in a hidden window"), std::string::npos) << game.err();
    ASSERT_TRUE(window.wait(300s));
    ASSERT_EQ(window.exitCode(), 0) << window.err();

    for (const int n : chosen) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d", n);
        const Image shown = parsePpm(readFile(shots + "/" + name + ".ppm"));
        const Image dumped = pictureOf(frames + "/" + name + ".png", dir);
        ASSERT_FALSE(shown.empty()) << name;
        ASSERT_EQ(dumped.width, shown.width) << name;
        ASSERT_EQ(dumped.height, shown.height) << name;
        long differing = 0;
        for (size_t i = 0; i < shown.rgb.size(); i += 3)
            differing += shown.rgb[i] != dumped.rgb[i] || shown.rgb[i + 1] != dumped.rgb[i + 1] ||
                         shown.rgb[i + 2] != dumped.rgb[i + 2];
        EXPECT_EQ(differing, 0) << name << ": pixels that differ from the window replay's";
        EXPECT_GE(psnrOfFrame(video, n, shots + "/" + name + ".ppm"), 40.0) << name;
    }
}

// A clock may start anywhere the reader allows, and a damaged recording may
// have frames before its first reading: the video still starts with the
// first frame, as long as the frames, instead of a lead-in of decades.
TEST(VideoOfARecording, WhoseClockStartsFarOffStartsAtTheFirstFrame) {
    TempFolder dir;
    const std::string recording = dir.file("far.rec");
    long long firstMs = -1, lastMs = -1;  // the first and last frames' readings, as written
    {
        std::ofstream out(recording);
        int frames = 0;
        for (const auto& line : lines(readFile(kRecording))) {
            if (line.rfind("summary ", 0) == 0) continue;
            const bool frame = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
            if (frame && ++frames > 121) break;
            std::istringstream words(line);
            std::string word, kept;
            for (bool first = true; words >> word; first = false) {
                if (frame && word[0] == 't') {
                    if (line.rfind("1 ", 0) == 0) continue;  // frame 1 without a reading
                    const long long ms = std::stoll(word.substr(1)) + 1000000000000LL;
                    if (firstMs < 0) firstMs = ms;
                    if (kept.find(" t") == std::string::npos) lastMs = ms;
                    word = "t" + std::to_string(ms);
                }
                kept += (first ? "" : " ") + word;
            }
            out << kept << "\n";
        }
    }
    const std::string video = dir.file("far.mp4");
    Process game({gamePath(), "--replay", recording, "--video", video, "--quality", "draft"}, noDisplay());
    ASSERT_TRUE(game.wait(120s)) << "still making the video after two minutes";
    // The clock moved, so the game goes its own way; the video is made all the same.
    EXPECT_EQ(game.exitCode(), 1) << game.describeEnd() << "\n" << game.err();
    const auto probed = probe(video);
    ASSERT_TRUE(probed.is_object()) << "ffprobe cannot read the video\n" << game.err();
    EXPECT_EQ(streamOf(probed, "video")["nb_read_frames"], "120");
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()),
                static_cast<double>(lastMs - firstMs) / 1000 + 1.0 / 60, 1.0 / 30);
}

// A copy of a recording with every clock reading from a frame on moved by a
// step, ending with the summary the game gives for it (the headless
// replay's). The frames before that frame keep their readings.
std::string withClockMoved(const std::string& from, int64_t atFrame, long long stepMs,
                           const std::string& to) {
    {
        std::ofstream out(to);
        for (const auto& line : lines(readFile(from))) {
            if (line.rfind("summary ", 0) == 0) continue;
            const bool moved = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
                               std::atoll(line.c_str()) >= atFrame;
            std::istringstream words(line);
            std::string word, kept;
            for (bool first = true; words >> word; first = false) {
                if (moved && word[0] == 't') word = "t" + std::to_string(std::stoll(word.substr(1)) + stepMs);
                kept += (first ? "" : " ") + word;
            }
            out << kept << "\n";
        }
    }
    Process sim({simPath(), "--replay", to});
    if (!sim.wait(60s) || sim.exitCode() != 0 || sim.out().empty()) return "";
    std::ofstream(to, std::ios::app) << "summary " << sim.out();
    return sim.out();
}

// A first clock reading of a frame in a recording.
long long readingOf(const std::string& recording, int64_t frame) {
    for (const auto& line : lines(readFile(recording)))
        if (line.rfind(std::to_string(frame) + " ", 0) == 0) {
            const auto t = line.find(" t");
            return t == std::string::npos ? -1 : std::atoll(line.c_str() + t + 2);
        }
    return -1;
}

// The first frame from a frame on whose line holds a token.
int64_t firstFrameWith(const std::string& recording, int64_t from, const std::string& token) {
    for (const auto& line : lines(readFile(recording)))
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::atoll(line.c_str()) >= from && (line + " ").find(" " + token + " ") != std::string::npos)
            return std::atoll(line.c_str());
    return -1;
}

// A video's sound, one channel, as samples.
std::vector<float> soundOf(const std::string& video, TempFolder& dir) {
    const std::string wave = dir.file("sound.wav");
    int code = -1;
    capture({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", video, "-map", "0:a", "-ac", "1", "-c:a",
             "pcm_s16le", wave},
            &code, 120s);
    return code == 0 ? readWaveSamples(wave) : std::vector<float>{};
}

// When each picture of a video shows, in seconds.
std::vector<double> pictureTimes(const std::string& video) {
    std::vector<double> times;
    for (const auto& line : lines(capture({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v",
                                           "-show_entries", "frame=pts_time", "-of", "csv=p=0", video},
                                          nullptr, 120s)))
        if (!line.empty()) times.push_back(std::atof(line.c_str()));  // side data makes empty lines
    return times;
}

// A clock that jumps an hour between two frames (a process stopped and
// continued; a file may claim decades): the gap shows for the longest a
// frame stays on, picture and sound together, and the video is made in
// seconds. The run enters a star some frames after the gap: the new Area's
// music waits for the intro, so from then on the intro alone plays, at the
// same place in the video without the gap, which started it at the same
// moment. The two sounds agree from the entry's picture on, and not before.
TEST(VideoOfARecording, WithAnHoursGapInItsClockShowsItShortenedInTimeWithItsSound) {
    constexpr long long kLongestFrameMs = 2000;  // the game's bound (kit/capture/video_timeline.h)
    constexpr int64_t kGapFrame = 91;
    TempFolder dir;
    const std::string base = dir.file("base.rec");
    Process sim({simPath(), "--seed", "20", "--frames", "300", "--record", base});
    ASSERT_TRUE(sim.wait(60s));
    ASSERT_EQ(sim.exitCode(), 0) << sim.err();
    const long long step = readingOf(base, kGapFrame) - readingOf(base, kGapFrame - 1);
    ASSERT_GT(step, 0);
    const long long firstMs = readingOf(base, 1), lastMs = readingOf(base, 300);
    ASSERT_GE(firstMs, 0);
    // The entry: the first frame after the gap that asks whether a sound plays.
    const int64_t entry = firstFrameWith(base, kGapFrame + 1, "p1");
    ASSERT_GT(entry, kGapFrame + 5) << "seed 20's run no longer enters a star after the gap";
    const std::string hour = dir.file("hour.rec");
    const std::string summary = withClockMoved(base, kGapFrame, 3600000, hour);
    ASSERT_FALSE(summary.empty()) << "the headless replay refuses the hour's gap";

    const std::string hourVideo = dir.file("hour.mp4"), baseVideo = dir.file("base.mp4");
    for (const auto& [recording, video] : {std::pair{hour, hourVideo}, std::pair{base, baseVideo}}) {
        Process game({gamePath(), "--replay", recording, "--video", video, "--quality", "draft"},
                     noDisplay());
        // Seconds when the gap is shortened (a sanitised build under load: tens
        // of them); minutes for every hour it is not.
        ASSERT_TRUE(game.wait(120s)) << recording << ": still making the video after two minutes";
        ASSERT_EQ(game.exitCode(), 0) << game.describeEnd() << "\n" << game.err();
        if (recording == hour) {
            EXPECT_EQ(game.out(), summary) << "the recorded summary";
        }
    }
    const auto probed = probe(hourVideo);
    ASSERT_TRUE(probed.is_object()) << "ffprobe cannot read the video";
    EXPECT_EQ(streamOf(probed, "video")["nb_read_frames"], "300");
    const double shortened = static_cast<double>(kLongestFrameMs - step) / 1000;
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()),
                static_cast<double>(lastMs - firstMs) / 1000 + shortened + 1.0 / 60, 1.0 / 30);
    const std::vector<double> shown = pictureTimes(hourVideo);
    ASSERT_EQ(shown.size(), 300u);
    const double entryShows = shown[static_cast<size_t>(entry - 1)];
    EXPECT_NEAR(entryShows, static_cast<double>(readingOf(base, entry) - firstMs) / 1000 + shortened,
                1.0 / 60)
        << "the entry's picture";

    // From the gap's picture on, the first stretch of a sixth of a second
    // in which the sounds agree, in pieces of a 120th of a second.
    const std::vector<float> withGap = soundOf(hourVideo, dir), without = soundOf(baseVideo, dir);
    constexpr size_t kPiece = 48000 / 120;
    ASSERT_GT(without.size(), 48000u * 4);
    double agreeFrom = -1;
    int agreeing = 0;
    for (auto at = static_cast<size_t>(shown[kGapFrame - 1] * 48000);
         agreeing < 20 && at + kPiece <= std::min(withGap.size(), without.size()); at += kPiece) {
        double squares = 0;
        for (size_t i = at; i < at + kPiece; ++i)
            squares += static_cast<double>(withGap[i] - without[i]) * (withGap[i] - without[i]);
        const bool agree = std::sqrt(squares / kPiece) < 0.01;
        if (agree && agreeing == 0) agreeFrom = static_cast<double>(at) / 48000;
        agreeing = agree ? agreeing + 1 : 0;
    }
    ASSERT_EQ(agreeing, 20) << "the sounds never agree after the gap";
    EXPECT_NEAR(agreeFrom, entryShows, 1.0 / 60) << "the entry's sound is not with its picture";
}

// Refused before the run, in one line and with status 2, leaving nothing.
TEST(VideoOfARecording, ThatCannotBeWrittenIsRefusedInOneLineLeavingNoFile) {
    TempFolder dir;
    const std::string garbage = dir.file("garbage.rec");
    std::ofstream(garbage) << "GIF89a\x01\x02\n";
    // 10,810 frames two seconds apart (a game stopped again and again): a
    // small file that stands for six hours of video.
    const std::string long_gaps = dir.file("gaps.rec");
    {
        std::ofstream gaps(long_gaps);
        gaps << "orrery-drift recording 2\nseed 1\nwindow 64 48 windowed\n0 t0\n";
        for (int frame = 1; frame <= 10810; ++frame) gaps << frame << " t" << frame * 2000 << "\n";
    }
    fs::create_directory(dir.path / "out");
    const std::string out = (dir.path / "out").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Case& c :
         {Case{{"--replay", kRecording, "--video", out + "/run.avi"}, ".mp4 or .webm"},
          Case{{"--replay", kRecording, "--video", out + "/none/run.mp4"}, out + "/none/run.mp4"},
          Case{{"--replay", garbage, "--video", out + "/run.mp4"}, "line 1"},
          Case{{"--replay", kRecording, "--video-frames", "/proc/frames"}, "/proc/frames"},
          Case{{"--video", out + "/run.webm"}, "--replay"},
          Case{{"--replay", long_gaps, "--video", out + "/run.mp4"},
               "the video would be 6.0 hours long, more than the 6 --video-max allows"},
          Case{{"--replay", long_gaps, "--video", out + "/run.mp4", "--video-max", "5.5"},
               "than the 5.5 --video-max"},
          Case{{"--replay", kRecording, "--video", out + "/run.mp4", "--video-max", "0"},
               "--video-max: \"0\""}}) {
        std::vector<std::string> argv{gamePath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Process game(argv, noDisplay());
        ASSERT_TRUE(game.wait(30s));
        EXPECT_EQ(game.exitCode(), 2) << c.says << ": " << game.describeEnd();
        EXPECT_EQ(game.out(), "");
        const auto said = lines(game.err());
        ASSERT_EQ(said.size(), 1u) << game.err();
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator{}), 0) << said[0];
    }
}

// An export stopped on the way leaves nothing, under its name or a hidden
// one: by any of the three signals that ask a program to end, with the
// signal's status, and by a second one sent while the first is acted on.
TEST(VideoOfARecording, StoppedByASignalLeavesNoFileHiddenOrNot) {
    const std::pair<int, int> cases[] = {{SIGINT, 0}, {SIGTERM, 0}, {SIGHUP, 0}, {SIGTERM, SIGHUP}};
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::string(strsignal(first)) +
                     (second != 0 ? " then " + std::string(strsignal(second)) : ""));
        TempFolder dir;
        Process game({gamePath(), "--replay", kRecording, "--video", dir.file("run.mp4")}, noDisplay());
        ASSERT_TRUE(
            waitFor([&] { return game.err().find(" of 594 frames") != std::string::npos; }, 60s, 20ms))
            << game.err();
        kill(game.pid(), first);
        if (second != 0) kill(game.pid(), second);
        ASSERT_TRUE(game.wait(30s));
        // The second may find the first's work done already: either status is the signal's.
        const int status = game.exitCode();
        EXPECT_TRUE(status == 128 + first || (second != 0 && status == 128 + second))
            << game.describeEnd() << "\n"
            << game.err();
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 0);
    }
}

}  // namespace
}  // namespace e2e
