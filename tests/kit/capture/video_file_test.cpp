// Video files: the streams, frames and sound the file holds when read back
// with FFmpeg's libraries, pictures fitted with their shape kept, and nothing
// left behind by a video that is refused or not finished.
#include "kit/capture/video_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kit::capture::VideoFile;
using kit::capture::VideoQuality;
using kit::capture::VideoSettings;

// What a file holds, read back and decoded.
struct Contents {
    AVCodecID video = AV_CODEC_ID_NONE, sound = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    AVPixelFormat pixels = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};
    int frames = 0;                 // decoded pictures
    std::vector<double> pictureAt;  // their times, seconds
    double soundSeconds = 0;
    double soundRms = 0;
    std::vector<uint8_t> firstLuma;  // the first picture's Y plane, width × height
};

// Decodes the whole file and gathers what the tests compare. A file that cannot be opened gives
// the defaults, with no codec and no pictures, so the checks fail without a crash.
Contents readBack(const fs::path& path) {
    Contents c;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return c;
    avformat_find_stream_info(format, nullptr);
    AVCodecContext* decoders[2] = {nullptr, nullptr};
    int streams[2] = {-1, -1};
    for (int kind = 0; kind < 2; ++kind) {
        const AVMediaType type = kind == 0 ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        const AVCodec* codec = nullptr;
        streams[kind] = av_find_best_stream(format, type, -1, -1, &codec, 0);
        // The decoder stays null for a missing stream, and the loops below skip it.
        if (streams[kind] < 0) continue;
        decoders[kind] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[kind], format->streams[streams[kind]]->codecpar);
        avcodec_open2(decoders[kind], codec, nullptr);
    }
    if (streams[0] >= 0) {
        const AVStream* v = format->streams[streams[0]];
        c.video = v->codecpar->codec_id;
        c.width = v->codecpar->width;
        c.height = v->codecpar->height;
        c.pixels = static_cast<AVPixelFormat>(v->codecpar->format);
        c.frameRate = v->r_frame_rate;
    }
    if (streams[1] >= 0) c.sound = format->streams[streams[1]]->codecpar->codec_id;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double squares = 0;
    long samples = 0;
    // Takes everything the decoder has ready and stops when it wants more input or is at its end.
    // One packet may yield no frame or several, hence the loop.
    auto take = [&](int kind) {
        while (avcodec_receive_frame(decoders[kind], frame) == 0) {
            if (kind == 0) {
                const AVRational base = format->streams[streams[0]]->time_base;
                // Timestamps count in units of the stream's time base, which differs between
                // containers; multiplying by it gives seconds.
                c.pictureAt.push_back(static_cast<double>(frame->best_effort_timestamp) * av_q2d(base));
                if (c.frames++ == 0) {
                    // Copied row by row because a row in memory may be longer than the picture is
                    // wide; linesize is the step and width the part that counts.
                    for (int y = 0; y < frame->height; ++y)
                        c.firstLuma.insert(c.firstLuma.end(), frame->data[0] + y * frame->linesize[0],
                                           frame->data[0] + y * frame->linesize[0] + frame->width);
                }
            } else if (frame->format == AV_SAMPLE_FMT_FLTP) {
                // Planar float keeps each channel in a plane of its own. Sound in another sample
                // format is not summed and would leave the length and RMS at 0.
                for (int ch = 0; ch < frame->ch_layout.nb_channels; ++ch) {
                    const auto* s = reinterpret_cast<const float*>(frame->extended_data[ch]);
                    for (int i = 0; i < frame->nb_samples; ++i) squares += static_cast<double>(s[i]) * s[i];
                }
                // Counts the samples of all channels, to match the sum of squares, while
                // soundSeconds counts each moment once whatever the number of channels.
                samples += static_cast<long>(frame->nb_samples) * frame->ch_layout.nb_channels;
                c.soundSeconds += static_cast<double>(frame->nb_samples) / frame->sample_rate;
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        for (int kind = 0; kind < 2; ++kind) {
            if (packet->stream_index == streams[kind] && decoders[kind] != nullptr) {
                avcodec_send_packet(decoders[kind], packet);
                // Emptied after each packet, so the decoder has room for the next one.
                take(kind);
            }
        }
        av_packet_unref(packet);
    }
    for (int kind = 0; kind < 2; ++kind) {
        if (decoders[kind] == nullptr) continue;
        // A null packet tells the decoder that the input has ended. Without it the frames it still
        // holds back would be missing from the counts.
        avcodec_send_packet(decoders[kind], nullptr);
        take(kind);
        avcodec_free_context(&decoders[kind]);
    }
    c.soundRms = samples > 0 ? std::sqrt(squares / static_cast<double>(samples)) : 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Closed last, because take reads the time base from it even while the decoders are being
    // emptied.
    avformat_close_input(&format);
    return c;
}

// A flat picture, RGBA.
std::vector<uint8_t> flat(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

// A tenth of a second of a 440 Hz tone at half scale, stereo.
std::vector<float> tone(int rate) {
    // At a rate of 48000 this is 4800 moments, so 9600 floats with left and right interleaved.
    std::vector<float> stereo(static_cast<size_t>(rate / 10) * 2);
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        stereo[2 * i] = stereo[2 * i + 1] =
            0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440 * static_cast<double>(i) / rate));
    return stereo;
}

// Twelve pictures on slots 0 to 11 except a held frame (slot 5 missing), with
// 0.2 s of tone: what each format makes of it.
struct Format {
    // Serves as the file extension, which chooses the container, and as the name of the test case.
    const char* name;
    AVCodecID video, sound;
};

class VideoFormats : public ::testing::TestWithParam<Format> {};

TEST_P(VideoFormats, HoldEveryPictureOnceAtItsSlotWithTheSound) {
    TempFolder folder;
    VideoSettings settings;
    settings.path = (folder.path / (std::string("run.") + GetParam().name)).string();
    settings.width = 64;
    settings.height = 48;
    settings.quality = VideoQuality::Draft;
    VideoFile video;
    std::string error;
    ASSERT_TRUE(video.open(settings, error)) << error;
    EXPECT_FALSE(fs::exists(settings.path)) << "the name is given only when the video is finished";
    const auto sound = tone(settings.soundRate);
    // Slots are sixtieths of a second. With 5 left out, twelve pictures reach slot 12, which is
    // 0.2 s after the first.
    const std::vector<int64_t> slots{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
    for (size_t i = 0; i < slots.size(); ++i) {
        // Red grows by 20 per picture, up to 220 for the last, so neighbouring pictures differ and
        // still fit a byte.
        const auto picture = flat(64, 48, static_cast<uint8_t>(20 * i), 100, 200);
        ASSERT_TRUE(video.addPicture(64, 48, picture.data(), i % 2 == 0, slots[i], error)) << error;
        // Two tenths of a second of tone in all, the 0.2 s checked below. The calls alternate with
        // pictures, as sound and picture arrive together in a recording.
        if (i < 2) {
            ASSERT_TRUE(video.addSound(sound.data(), static_cast<int>(sound.size() / 2), error)) << error;
        }
    }
    ASSERT_TRUE(video.finish(error)) << error;
    EXPECT_EQ(folder.names().size(), 1u) << "no temporary file is left";

    const Contents c = readBack(settings.path);
    EXPECT_EQ(c.video, GetParam().video);
    EXPECT_EQ(c.sound, GetParam().sound);
    EXPECT_EQ(c.pixels, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(c.width, 64);
    EXPECT_EQ(c.height, 48);
    // Cross-multiplied so that any fraction equal to 60 passes, such as 60/1 or 120/2, and no
    // division is needed.
    EXPECT_EQ(c.frameRate.num * 1, c.frameRate.den * 60);
    ASSERT_EQ(c.frames, 12);
    // Measured from the first picture, as a container may start its clock above zero. The
    // tolerance covers WebM's whole milliseconds: a sixtieth is 16.67 ms and is stored as 17.
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_NEAR(c.pictureAt[i] - c.pictureAt[0], static_cast<double>(slots[i]) / 60, 0.002)
            << "picture " << i;
    // The codecs work in blocks and may pad the ends; one AAC block of 1024 samples at 48000 is
    // about 21 ms.
    EXPECT_NEAR(c.soundSeconds, 0.2, 0.03);
    EXPECT_GT(c.soundRms, 0.2) << "a half-scale tone has an RMS of 0.35";
}

INSTANTIATE_TEST_SUITE_P(Files, VideoFormats,
                         ::testing::Values(Format{"mp4", AV_CODEC_ID_H264, AV_CODEC_ID_AAC},
                                           Format{"webm", AV_CODEC_ID_VP9, AV_CODEC_ID_OPUS}),
                         [](const ::testing::TestParamInfo<Format>& info) { return info.param.name; });

TEST(VideoFile, FitsAPictureOfAnotherShapeBetweenBlackBars) {
    TempFolder folder;
    VideoSettings settings;
    settings.path = (folder.path / "wide.mp4").string();
    settings.width = 64;
    settings.height = 64;
    settings.quality = VideoQuality::Best;
    VideoFile video;
    std::string error;
    ASSERT_TRUE(video.open(settings, error)) << error;
    // Half as high as the video, so at full width it fills the middle 32 rows and leaves 16 black
    // rows above and below.
    const auto white = flat(64, 32, 255, 255, 255);
    ASSERT_TRUE(video.addPicture(64, 32, white.data(), false, 0, error)) << error;
    ASSERT_TRUE(video.finish(error)) << error;
    const Contents c = readBack(settings.path);
    // Must stop the test on failure, since the lambda below indexes the plane without a check.
    ASSERT_EQ(c.firstLuma.size(), 64u * 64u);
    auto luma = [&](int x, int y) { return static_cast<int>(c.firstLuma[static_cast<size_t>(y) * 64 + x]); };
    // Near both edges and in the middle. Rows 4 and 59 lie inside the bars and row 32 inside the
    // picture; 16 and 235 are black and white in limited-range video.
    for (const int x : {2, 32, 61}) {
        EXPECT_NEAR(luma(x, 4), 16, 3) << "black bar above";
        EXPECT_NEAR(luma(x, 32), 235, 3) << "the picture in the middle, full width";
        EXPECT_NEAR(luma(x, 59), 16, 3) << "black bar below";
    }
}

TEST(VideoFile, IsRefusedInOneLineForAnUnknownNameAFolderThatTakesNoFileOrAnOddSize) {
    TempFolder folder;
    struct Case {
        std::string path;
        int width;
        const char* says;
    };
    // Each case breaks just one thing: the extension, the folder or the width.
    for (const Case& c :
         {Case{(folder.path / "run.avi").string(), 64, ".mp4 or .webm"},
          Case{(folder.path / "missing" / "run.mp4").string(), 64, "No such file or directory"},
          Case{(folder.path / "run.mp4").string(), 63, "even"}}) {
        VideoSettings settings;
        settings.path = c.path;
        settings.width = c.width;
        VideoFile video;
        std::string error;
        EXPECT_FALSE(video.open(settings, error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // Checked after all three refusals, so none of them may leave even a temporary file.
    EXPECT_TRUE(folder.names().empty());
}

TEST(VideoFile, NotFinishedLeavesNoFileBehind) {
    TempFolder folder;
    {
        VideoSettings settings;
        settings.path = (folder.path / "run.mp4").string();
        settings.width = 32;
        settings.height = 32;
        VideoFile video;
        std::string error;
        ASSERT_TRUE(video.open(settings, error)) << error;
        const auto picture = flat(32, 32, 1, 2, 3);
        const std::vector<float> sound(2 * 800, 0.25f);
        // More than the encoding thread holds at once: dropped with the file
        // while some are still waiting.
        for (int slot = 0; slot < 8; ++slot) {
            ASSERT_TRUE(video.addPicture(32, 32, picture.data(), true, slot, error)) << error;
            ASSERT_TRUE(video.addSound(sound.data(), 800, error)) << error;
        }
        // Shows that a file did exist while the video was open, so the empty folder at the end
        // means it was removed and not that nothing was written.
        EXPECT_EQ(folder.names().size(), 1u) << "the temporary file";
    }
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
