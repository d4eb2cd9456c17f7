// Sound files decoded whole with libsndfile.
#include "kit/sound_decode.h"

#include <sndfile.h>

#include <algorithm>

namespace kit::audio {

bool decodeSoundFile(const std::string& file, Pcm& pcm) {
    // Zeroed because libsndfile wants the format field to be 0 when opening for reading.
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (sf == nullptr) return false;
    bool ok = info.frames > 0 && (info.channels == 1 || info.channels == 2) && info.samplerate > 0;
    if (ok) {
        pcm.channels = info.channels;
        pcm.rate = info.samplerate;
        pcm.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf_readf_short(sf, pcm.samples.data(), info.frames);
        ok = got > 0;
        // The read may stop short of the header's count: 1000 stereo frames promised but 900 read
        // trims 2000 samples to 1800.
        pcm.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) *
                           static_cast<size_t>(info.channels));
    }
    sf_close(sf);
    return ok;
}

// With false here, load() decodes at once, so start() finds no file waiting and never reaches
// askForSound().
bool decodeAtFirstPlay(const std::string& /*file*/) { return false; }
bool madeElsewhere() { return false; }
void askForSound(const std::string& /*file*/, int /*ticket*/) {}

}  // namespace kit::audio
