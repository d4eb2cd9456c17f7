// A video file made from pictures and sound: H.264 and AAC in MP4, or VP9
// and Opus in WebM, encoded with FFmpeg's libraries into a temporary file
// that is renamed into place when finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kit::capture {

enum class VideoQuality { Draft, Good, Best };

// What the name's extension asks for: ".mp4" or ".webm" (any case); false
// for any other.
bool videoFormatKnown(const std::string& path);

struct VideoSettings {
    std::string path;  // ends in .mp4 or .webm
    int width = 1024;  // even pixels
    int height = 768;
    VideoQuality quality = VideoQuality::Good;
    int frameRate = 60;     // slots a second: a picture's time is counted in them
    int soundRate = 48000;  // frames a second of the stereo sound given
};

// Seconds of the writer's own work, for telling where an export's time goes.
struct VideoTimes {
    // On the encoding thread, beside the drawing:
    double colourConversion = 0;  // scaling and RGB to YUV
    double videoEncoding = 0;     // handing pictures to the encoder, and its packets to the file
    double soundEncoding = 0;     // converting and encoding the sound
    // On the caller's thread: waiting for the encoding thread to catch up.
    double waiting = 0;
};

// Pictures and sound are converted and encoded on a thread of the file's
// own while the caller goes on drawing; a failure there is told by the next
// call, or by finish.
class VideoFile {
public:
    VideoFile();
    ~VideoFile();  // an unfinished file is removed
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Sets the encoders up and creates the temporary file beside the path.
    // False with one line of error (unknown extension, unwritable folder,
    // missing encoder).
    bool open(const VideoSettings& settings, std::string& error);
    // The name the video is written under until finish renames it.
    const std::string& temporaryPath() const;
    // A picture (RGBA, top row first unless bottomUp, any size: scaled to
    // fit, its shape kept, bars filling the rest) that shows from slot on
    // until the next.
    bool addPicture(int width, int height, const uint8_t* rgba, bool bottomUp, int64_t slot,
                    std::string& error);
    // Stereo sound, interleaved floats, following what came before.
    bool addSound(const float* stereo, int frames, std::string& error);
    // Flushes the encoders, closes the file and gives it its name; the last
    // picture lasts one slot.
    bool finish(std::string& error);
    VideoTimes times() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace kit::capture
