// Encoding with FFmpeg's libraries: pictures scaled and converted to YUV
// 4:2:0 by libswscale, sound converted by libswresample into whole encoder
// frames, both encoded by libavcodec and interleaved into the file by
// libavformat.
#include "kit/capture/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/printable.h"
#include "kit/safe_file.h"

namespace kit::capture {
namespace {

using Clock = std::chrono::steady_clock;

// The length test comes first, so the comparison cannot start before the text; strcasecmp then
// ignores case. For "A.MP4" and ".mp4", n is 4 and the comparison starts at index 1.
bool endsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

// Callers treat whatever is not WebM as MP4, which holds because open turns away other extensions
// before it asks.
bool isWebm(const std::string& path) { return endsWith(path, ".webm"); }

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A steady clock does not jump when the system's time is set, so these spans cannot come out
// negative.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Encoder settings for each quality: H.264 through x264's presets and
// constant quality; VP9 through libvpx's deadline, speed and quality.
struct Tuning {
    const char* preset;    // x264 preset / libvpx deadline
    // Kept as text because it goes into an option dictionary; a lower number means better quality
    // and a larger file.
    const char* quality;   // crf
    // Null for H.264, where openVideo does not read it.
    const char* cpuUsed;   // libvpx speed
    int64_t soundBitRate;  // bits a second
};

// Each quality has one row for each format, since the two encoders' numbers are on different
// scales: Good is crf 32 for VP9 but crf 20 for H.264.
Tuning tuningFor(VideoQuality quality, bool webm) {
    switch (quality) {
        case VideoQuality::Draft:
            return webm ? Tuning{"realtime", "40", "8", 96000} : Tuning{"ultrafast", "26", nullptr, 128000};
        case VideoQuality::Good:
            return webm ? Tuning{"realtime", "32", "7", 128000} : Tuning{"veryfast", "20", nullptr, 192000};
        case VideoQuality::Best:
            return webm ? Tuning{"good", "24", "2", 192000} : Tuning{"slow", "16", nullptr, 256000};
    }
    return {};
}

// Work for the encoding thread, done in the order given: a picture to
// convert and encode, or sound to convert and encode.
struct Job {
    // Selects which fields count: rgba, width, height, bottomUp and slot for a picture, stereo
    // alone for sound.
    bool isPicture = true;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool bottomUp = false;
    int64_t slot = 0;
    std::vector<float> stereo;
};

// Pictures waiting for the encoding thread at most: enough to even out
// frames that draw slowly or encode slowly, few enough to keep memory small.
constexpr size_t kPicturesQueued = 3;

}  // namespace

bool videoFormatKnown(const std::string& path) { return endsWith(path, ".mp4") || isWebm(path); }

// Once the worker runs, the encoders, frames, packet, converters and fifo are used without the
// lock, by that thread alone; the caller touches them again only after joining it. What passes
// between the two threads goes through the job queue and its counters.
struct VideoFile::State {
    VideoSettings settings;
    SafeFile temp;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* picture = nullptr;  // the YUV frame handed to the encoder
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Stands when the encoder names no frame size of its own; openSound replaces it otherwise.
    int soundFrameSize = 1024;
    int64_t soundSent = 0;  // sound frames handed to the encoder
    bool headerWritten = false;
    bool finished = false;
    VideoTimes times;

    // The encoding thread converts and encodes while the caller draws the
    // next frame; everything from here down is shared with it under lock.
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> jobs;
    // Counts the picture being encoded as well as those in jobs, since it goes down only after the
    // work is done.
    size_t picturesQueued = 0;
    size_t unfinished = 0;                    // jobs queued or in hand
    std::vector<std::vector<uint8_t>> spare;  // picture buffers to use again
    bool closing = false;
    bool failed = false;
    std::string failure;

    // The thread must end first because it uses everything released below. The trailer needs the
    // output still open, and the output is closed here because freeing the format context does not
    // do it. A State whose open failed part way passes through too: the pointers not yet set are
    // null, which the tests and FFmpeg's free functions allow for.
    ~State() {
        stopWorker(true);
        if (headerWritten && !finished) av_write_trailer(format);
        if (format != nullptr && format->pb != nullptr) avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        av_frame_free(&picture);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (fifo != nullptr) av_audio_fifo_free(fifo);
    }

    // Returns false so that a caller can report and leave in one statement. The message names the
    // path asked for, not the temporary one.
    bool fail(std::string& error, const std::string& what) {
        error = "cannot write " + printable(settings.path, 200) + " (" + what + ")";
        return false;
    }

    // The lock is held except during the encoding itself, so the caller can queue more work
    // meanwhile. Closing does not cut the queue short: the loop returns only when no job is left,
    // which is what lets stopWorker(false) finish the work.
    void work() {
        std::unique_lock<std::mutex> hold(lock);
        while (true) {
            changed.wait(hold, [this] { return closing || !jobs.empty(); });
            if (jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            // After a failure the remaining jobs are still taken, but not encoded, so that the
            // counters reach zero and whoever waits on them wakes up.
            const bool skip = failed;
            hold.unlock();
            std::string error;
            const bool done = skip || (job.isPicture ? encodePicture(job, error) : encodeSound(job, error));
            hold.lock();
            if (job.isPicture) {
                --picturesQueued;
                // The pixels' memory goes back for addPicture to fill again, which spares an
                // allocation of a whole picture each time.
                spare.push_back(std::move(job.rgba));
            }
            --unfinished;
            // The first failure is the one kept; later jobs are skipped and count as done.
            if (!done && !failed) {
                failed = true;
                failure = error;
            }
            changed.notify_all();
        }
    }

    // Waits until the thread has done every job; false with its error if one failed.
    bool waitForWorker(std::string& error) {
        std::unique_lock<std::mutex> hold(lock);
        // An empty queue would not be enough, as the last job may still be in hand; unfinished
        // covers both.
        changed.wait(hold, [this] { return unfinished == 0; });
        if (failed) error = failure;
        return !failed;
    }

    // Ends the thread; abandoning leaves the jobs not begun undone.
    void stopWorker(bool abandon) {
        // Nothing to join if open failed before starting the thread, or if finish has already
        // stopped it and the destructor calls again.
        if (!worker.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (abandon) {
                // Only the jobs thrown away are taken off; one in hand is counted down by work
                // itself.
                unfinished -= jobs.size();
                jobs.clear();
            }
            // Set under the lock, so the thread cannot test the condition, miss the change and
            // then go to sleep.
            closing = true;
        }
        changed.notify_all();
        // Joined with the lock released, because the thread needs it to put away its last job and
        // see closing.
        worker.join();
    }

    // Encoding errors surface here, one or more calls after the job that caused them, and the new
    // job is then dropped. Both counters rise in the same locked step as the push, so the worker
    // cannot count down a job that was not yet counted.
    bool queue(Job job, std::string& error) {
        std::lock_guard<std::mutex> hold(lock);
        if (failed) {
            error = failure;
            return false;
        }
        if (job.isPicture) ++picturesQueued;
        ++unfinished;
        jobs.push_back(std::move(job));
        // One condition variable serves the worker, a drawing caller and finish, so all are woken
        // and each tests its own condition.
        changed.notify_all();
        return true;
    }

    bool encodePicture(const Job& job, std::string& error);
    bool encodeSound(const Job& job, std::string& error);

    // Every packet the encoder has ready, into the file.
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error) {
        while (true) {
            const int got = avcodec_receive_packet(codec, packet);
            // Two ordinary ends: EAGAIN means the encoder wants more input first, EOF that it has
            // been flushed and is empty.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return fail(error, "encoding: " + avText(got));
            // The muxer may choose another time base when the header is written, so times are
            // converted here. With 60 slots a second and a stream that counts milliseconds, slot 3
            // becomes 50.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so it can be
            // used for the next round without being unreferenced. It also orders sound and
            // pictures by time, holding packets back as needed.
            const int wrote = av_interleaved_write_frame(format, packet);
            if (wrote < 0) return fail(error, avText(wrote));
        }
    }

    // Draining after every frame keeps room in the encoder, so avcodec_send_frame has no reason to
    // answer EAGAIN. A null frame starts the flush, and the drain then runs to the encoder's end.
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
        const int sent = avcodec_send_frame(codec, frame);
        if (sent < 0) return fail(error, "encoding: " + avText(sent));
        return drain(codec, stream, error);
    }

    bool openVideo(const Tuning& tuning, std::string& error) {
        const bool webm = isWebm(settings.path);
        // The named encoders are preferred because the options set below are theirs; another
        // encoder of the same format is the fallback.
        const AVCodec* codec =
            webm ? avcodec_find_encoder_by_name("libvpx-vp9") : avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) codec = avcodec_find_encoder(webm ? AV_CODEC_ID_VP9 : AV_CODEC_ID_H264);
        if (codec == nullptr)
            return fail(error, std::string("this FFmpeg has no ") + (webm ? "VP9" : "H.264") + " encoder");
        video = avcodec_alloc_context3(codec);
        video->width = settings.width;
        video->height = settings.height;
        // One tick is one slot, which lets encodePicture use the slot number directly as the
        // picture's time.
        video->time_base = AVRational{1, settings.frameRate};
        video->framerate = AVRational{settings.frameRate, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = settings.frameRate * 2;  // a key frame every two seconds, for seeking
        // Zero lets the encoder choose the number of threads.
        video->thread_count = 0;
        // The game draws sRGB pixels; they are converted with BT.709's
        // coefficients into limited range, and the file says so.
        video->color_primaries = AVCOL_PRI_BT709;
        video->color_trc = AVCOL_TRC_BT709;
        video->colorspace = AVCOL_SPC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
        // Some containers, MP4 among them, keep the codec's setup data in the file header instead
        // of in the stream. The flag has to be set before the encoder is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "crf", tuning.quality, 0);
        if (webm) {
            // With libvpx, crf means constant quality only when the bit rate is zero; otherwise
            // the rate would act as a limit.
            video->bit_rate = 0;  // constant quality
            av_dict_set(&options, "deadline", tuning.preset, 0);
            av_dict_set(&options, "cpu-used", tuning.cpuUsed, 0);
            av_dict_set(&options, "row-mt", "1", 0);
        } else {
            av_dict_set(&options, "preset", tuning.preset, 0);
        }
        const int opened = avcodec_open2(video, codec, &options);
        // Options the encoder did not recognise are left in the dictionary and do not make opening
        // fail, so a fallback encoder may run without this tuning.
        av_dict_free(&options);
        if (opened < 0) return fail(error, "the video encoder refused its settings: " + avText(opened));
        videoStream = avformat_new_stream(format, nullptr);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        // Copied after opening, since the encoder produces its setup data only then.
        avcodec_parameters_from_context(videoStream->codecpar, video);
        picture = av_frame_alloc();
        picture->format = video->pix_fmt;
        picture->width = video->width;
        picture->height = video->height;
        if (av_frame_get_buffer(picture, 0) < 0) return fail(error, "out of memory");
        return true;
    }

    bool openSound(const Tuning& tuning, std::string& error) {
        const bool webm = isWebm(settings.path);
        const AVCodec* codec =
            webm ? avcodec_find_encoder_by_name("libopus") : avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (codec == nullptr)
            return fail(error, std::string("this FFmpeg has no ") + (webm ? "Opus" : "AAC") + " encoder");
        sound = avcodec_alloc_context3(codec);
        sound->sample_rate = settings.soundRate;
        av_channel_layout_default(&sound->ch_layout, 2);
        // Starts from the encoder's first listed format, then takes a float one if the list has
        // any; if it has both kinds, the later one wins. The converter, fifo and frame below all
        // follow this choice.
        sound->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) sound->sample_fmt = *f;
        sound->bit_rate = tuning.soundBitRate;
        sound->time_base = AVRational{1, settings.soundRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int opened = avcodec_open2(sound, codec, nullptr);
        if (opened < 0) return fail(error, "the sound encoder refused its settings: " + avText(opened));
        // Encoders with a fixed frame size need exactly that many sound frames at a time, so
        // encodeQueuedSound cuts to this length.
        if (sound->frame_size > 0) soundFrameSize = sound->frame_size;
        soundStream = avformat_new_stream(format, nullptr);
        soundStream->time_base = sound->time_base;
        avcodec_parameters_from_context(soundStream->codecpar, sound);
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        // Input is interleaved float stereo, as addSound receives it. Both sides are given the
        // same rate, so only the sample format and layout may change.
        if (swr_alloc_set_opts2(&resampler, &sound->ch_layout, sound->sample_fmt, sound->sample_rate, &stereo,
                                AV_SAMPLE_FMT_FLT, settings.soundRate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            return fail(error, "no sound converter");
        // Four encoder frames is just the starting size; the fifo grows when more is written to
        // it.
        fifo = av_audio_fifo_alloc(sound->sample_fmt, 2, soundFrameSize * 4);
        soundFrame = av_frame_alloc();
        soundFrame->format = sound->sample_fmt;
        soundFrame->sample_rate = sound->sample_rate;
        // The format, layout and length must be set before av_frame_get_buffer, which works out
        // the buffer's size from them.
        soundFrame->nb_samples = soundFrameSize;
        av_channel_layout_copy(&soundFrame->ch_layout, &sound->ch_layout);
        if (fifo == nullptr || av_frame_get_buffer(soundFrame, 0) < 0) return fail(error, "out of memory");
        return true;
    }

    // Whole encoder frames from the queue; at the end, the rest padded with silence.
    bool encodeQueuedSound(bool toTheEnd, std::string& error) {
        // With an encoder frame of 1024 and 2500 sound frames queued, two are sent and 452 stay
        // for the next call. At the end those 452 go out with 572 frames of silence behind them.
        while (av_audio_fifo_size(fifo) >= soundFrameSize || (toTheEnd && av_audio_fifo_size(fifo) > 0)) {
            // The encoder may still hold a reference to the frame sent before; this gives the
            // frame a buffer of its own before it is overwritten.
            if (av_frame_make_writable(soundFrame) < 0) return fail(error, "out of memory");
            const int got =
                av_audio_fifo_read(fifo, reinterpret_cast<void**>(soundFrame->data), soundFrameSize);
            if (got < soundFrameSize)
                av_samples_set_silence(soundFrame->data, got, soundFrameSize - got, 2, sound->sample_fmt);
            // Time counts in sound frames, matching the encoder's time base: at 1024 a frame, the
            // third starts at 2048.
            soundFrame->pts = soundSent;
            soundSent += soundFrameSize;
            if (!send(sound, soundStream, soundFrame, error)) return false;
        }
        return true;
    }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

// Must succeed before pictures or sound are added. On failure the half-built State stays in s_ and
// is released with the VideoFile or by another open, which replaces it.
bool VideoFile::open(const VideoSettings& settings, std::string& error) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.settings = settings;
    if (!videoFormatKnown(settings.path)) {
        error = "cannot write " + printable(settings.path, 200) + ": a video's name ends in .mp4 or .webm";
        return false;
    }
    // In 4:2:0 one colour sample covers two by two pixels, so an odd side would leave half a
    // sample over. encodePicture's clamps also rely on the minimum of 2.
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 != 0 || settings.height % 2 != 0) {
        error = "cannot write " + printable(settings.path, 200) +
                ": a video's width and height are even, 2 or more";
        return false;
    }
    if (!s.temp.create(settings.path, error)) return false;
    // Only the name is needed from here on: avio_open below opens the file again by its path.
    s.temp.close();
    // This setting holds for the whole process, not just for this file.
    av_log_set_level(AV_LOG_ERROR);
    const bool webm = isWebm(settings.path);
    // The muxer is named outright, so the choice does not depend on how the temporary name ends.
    if (avformat_alloc_output_context2(&s.format, nullptr, webm ? "webm" : "mp4", s.temp.path().c_str()) < 0)
        return s.fail(error, "no muxer");
    const Tuning tuning = tuningFor(settings.quality, webm);
    // Both need the format context for its flags, and both add their stream to it, so they come
    // after its allocation and before the header, which describes all streams.
    if (!s.openVideo(tuning, error) || !s.openSound(tuning, error)) return false;
    s.packet = av_packet_alloc();
    const int opened = avio_open(&s.format->pb, s.temp.path().c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) return s.fail(error, avText(opened));
    AVDictionary* options = nullptr;
    // The index at the front, so a browser or phone can start playing at once.
    if (!webm) av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (header < 0) return s.fail(error, avText(header));
    // From here on the muxer holds state that only a trailer winds up, so the destructor writes
    // one if finish did not get that far.
    s.headerWritten = true;
    // Started last, when all that work uses is in place. The reference stays good because State is
    // on the heap and its destructor joins the thread first.
    s.worker = std::thread([&s] { s.work(); });
    return true;
}

bool VideoFile::State::encodePicture(const Job& job, std::string& error) {
    const auto start = Clock::now();
    const int width = job.width, height = job.height;
    const int outW = settings.width, outH = settings.height;
    // Fit the picture, its shape kept, in whole pairs of pixels for 4:2:0.
    const double scale = std::min(static_cast<double>(outW) / width, static_cast<double>(outH) / height);
    // Rounded to the nearest pixel, then down to even. An 801 by 600 picture in 1024 by 768 has
    // scale 1.278: the width becomes 1024, the height 767 and then 766. The lower bound keeps a
    // very thin picture from vanishing.
    const int fitW = std::clamp(static_cast<int>(width * scale + 0.5) & ~1, 2, outW);
    const int fitH = std::clamp(static_cast<int>(height * scale + 0.5) & ~1, 2, outH);
    // The offsets are even too, so that they halve exactly in the colour planes. A height of 766
    // in 768 gives 1, rounded down to 0; a width of 960 in 1280 gives 160.
    const int left = ((outW - fitW) / 2) & ~1, top = ((outH - fitH) / 2) & ~1;
    if (av_frame_make_writable(picture) < 0) return fail(error, "out of memory");
    AVFrame* p = picture;
    // The whole frame is painted black and the picture drawn over it, leaving the bars. In limited
    // range, black is 16 for brightness and 128 for both colour planes.
    if (fitW != outW || fitH != outH) {
        for (int y = 0; y < outH; ++y)
            std::memset(p->data[0] + y * p->linesize[0], 16, static_cast<size_t>(outW));
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < outH / 2; ++y)
                std::memset(p->data[plane] + y * p->linesize[plane], 128, static_cast<size_t>(outW / 2));
    }
    // The context is kept while sizes stay the same, and replaced when a picture of another size
    // arrives. Pictures already at their final size need no interpolation, hence the point filter.
    SwsContext* cached = sws_getCachedContext(
        scaler, width, height, AV_PIX_FMT_RGBA, fitW, fitH, AV_PIX_FMT_YUV420P,
        (fitW == width && fitH == height ? SWS_POINT : SWS_BICUBIC) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
        nullptr, nullptr, nullptr);
    if (cached == nullptr) return fail(error, "no picture converter");
    if (cached != scaler) {
        // Full range in (1), limited range out (0), with BT.709's coefficients for the output, in
        // agreement with the colour tags set in openVideo. The last three values leave brightness,
        // contrast and saturation unchanged.
        sws_setColorspaceDetails(cached, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        scaler = cached;
    }
    // Rows that come bottom first are read from the top row back.
    const uint8_t* rgba = job.rgba.data();
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * 4;
    // For a bottom-up picture of 4 by 3 pixels the stride is 16 bytes: reading starts at byte 32
    // and steps by -16, through 32, 16 and 0.
    const uint8_t* source[1] = {job.bottomUp ? rgba + (height - 1) * stride : rgba};
    const int sourceStride[1] = {static_cast<int>(job.bottomUp ? -stride : stride)};
    // The colour planes have half the width and height, so their offsets are halved: 160 pixels
    // from the left is 80 samples there.
    uint8_t* target[3] = {p->data[0] + top * p->linesize[0] + left,
                          p->data[1] + (top / 2) * p->linesize[1] + left / 2,
                          p->data[2] + (top / 2) * p->linesize[2] + left / 2};
    sws_scale(scaler, source, sourceStride, 0, height, target, p->linesize);
    times.colourConversion += secondsSince(start);
    const auto encoding = Clock::now();
    // Slots have to rise from picture to picture, as encoders expect increasing times. A gap is
    // allowed and leaves the earlier picture on for longer.
    p->pts = job.slot;
    const bool sent = send(video, videoStream, p, error);
    times.videoEncoding += secondsSince(encoding);
    return sent;
}

bool VideoFile::State::encodeSound(const Job& job, std::string& error) {
    const auto start = Clock::now();
    // Two floats make one sound frame, left and right.
    const int frames = static_cast<int>(job.stereo.size() / 2);
    uint8_t** converted = nullptr;
    int linesize = 0;
    if (av_samples_alloc_array_and_samples(&converted, &linesize, 2, frames, sound->sample_fmt, 0) < 0)
        return fail(error, "out of memory");
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(job.stereo.data())};
    const int got = swr_convert(resampler, converted, frames, in, frames);
    bool ok = got >= 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got) == got;
    // The first call frees the samples, one block for both channels, the second the array of
    // pointers to them. Both run before the result is tested, so a failed conversion leaks
    // nothing.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (!ok) return fail(error, "sound conversion");
    // Sends only whole encoder frames; what is left stays in the fifo for the next sound or for
    // finish.
    ok = encodeQueuedSound(false, error);
    times.soundEncoding += secondsSince(start);
    return ok;
}

// Meant for one calling thread: the lock is given up between the wait and queue, so a second
// caller could pass the same test and exceed the limit.
bool VideoFile::addPicture(int width, int height, const uint8_t* rgba, bool bottomUp, int64_t slot,
                           std::string& error) {
    State& s = *s_;
    Job job;
    {
        // The drawing waits here only while the encoding thread is behind.
        const auto start = Clock::now();
        std::unique_lock<std::mutex> hold(s.lock);
        // A failure ends the wait as well, and queue then reports it.
        s.changed.wait(hold, [&s] { return s.picturesQueued < kPicturesQueued || s.failed; });
        s.times.waiting += secondsSince(start);
        if (!s.spare.empty()) {
            job.rgba = std::move(s.spare.back());
            s.spare.pop_back();
        }
    }
    // Copied outside the lock, so the worker is not held up; a spare buffer that is large enough
    // is filled without a new allocation. The product is taken in size_t, where large pictures do
    // not overflow an int.
    job.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    job.width = width;
    job.height = height;
    job.bottomUp = bottomUp;
    job.slot = slot;
    return s.queue(std::move(job), error);
}

// Does not wait, however much is queued, since the limit covers pictures alone. The samples are
// copied, so the caller may reuse its buffer at once.
bool VideoFile::addSound(const float* stereo, int frames, std::string& error) {
    Job job;
    job.isPicture = false;
    job.stereo.assign(stereo, stereo + static_cast<size_t>(frames) * 2);
    return s_->queue(std::move(job), error);
}

// Once the worker is joined, the last encoding runs on the caller's thread without locks. The
// sound left over goes first, then each encoder is flushed with a null frame, and only then can
// the trailer be written. Any failure returns before commit, so the target name is not touched.
bool VideoFile::finish(std::string& error) {
    State& s = *s_;
    if (!s.waitForWorker(error)) return false;
    s.stopWorker(false);
    if (!s.encodeQueuedSound(true, error) || !s.send(s.sound, s.soundStream, nullptr, error) ||
        !s.send(s.video, s.videoStream, nullptr, error))
        return false;
    // Set before the trailer is tried, so the destructor does not write a second one if this one
    // fails.
    s.finished = true;
    const int trailer = av_write_trailer(s.format);
    // Closing writes out what is still buffered and can fail itself, for instance on a full disk,
    // so its result counts too. If both fail, the trailer's error is told.
    const int closed = avio_closep(&s.format->pb);
    if (trailer < 0 || closed < 0) return s.fail(error, avText(trailer < 0 ? trailer : closed));
    return s.temp.commit(error);
}

const std::string& VideoFile::temporaryPath() const { return s_->temp.path(); }

// All zero before open. The flushing done in finish is not part of any of these sums.
VideoTimes VideoFile::times() const { return s_ ? s_->times : VideoTimes{}; }

}  // namespace kit::capture
