// Sound files in the browser: the sound set is made by the page's sound
// worker when the game first plays each file; any other file is read as
// 16-bit PCM WAV, in place of libsndfile. What fails, ofSoundPlayer reports
// as on the desktop.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/kit.h"
#include "kit/sound_decode.h"
#include "kit/web/page.h"

namespace kit::audio {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::vector<uint8_t> readWhole(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    std::vector<uint8_t> bytes;
    if (!file) return bytes;
    uint8_t buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

// The sound set's files, by their paths under the data folder.
bool inSoundSet(const std::string& file, std::string& name) {
    static const std::string setFolder = dataPath("sounds/");
    if (file.compare(0, setFolder.size(), setFolder) != 0) return false;
    name = file.substr(setFolder.size());
    return soundSetHas(name);
}

}  // namespace

// Making a sound takes a tenth of a second or more, so a player makes it when
// it first plays: the first frame does not wait for sounds that only play
// later, if ever.
bool decodeAtFirstPlay(const std::string& file) {
    std::string name;
    return inSoundSet(file, name);
}

// And it is made off the game's thread, so that no frame waits for it.
bool madeElsewhere() { return true; }

namespace {
// The worker answers with the samples as floats. They are copied into an
// audio buffer a slice at a time, each slice a task of its own between the
// frames (the buffer's memory is new, and writing megabytes of it at once
// stalls the page), then handed to the game through orrery_sound_made: the
// game's thread touches no sample. The worker gets the samples' memory back
// for its next sound.
//
// The page keeps the sounds it was handed last, up to kKeptBytes of them:
// the galaxy's music comes back whenever the player does, and the cues at
// every new game, and a sound kept is handed over in the next task instead
// of taking the worker a core for a tenth of a second again.
//
// A sound asked for ahead of need (ticket -1) is made and kept, for no
// player yet: the music of the star the craft is heading for, made while it
// flies there, so that entering starts it at once. A sound asked for again
// while it is being made is made once, for everyone who asked.
EM_JS(void, askWorker, (const char* name, int ticket), {
    if (!Module.makeSound) {
        let worker = null;  // started with the first sound it is asked for
        const sliceLength = 32768;
        const arrived = [];  // in order: {id, name, samples, rate, audio, done}
        const kKeptBytes = 32 * 1024 * 1024;
        const kept = new Map();  // name -> audio buffer, the least recently asked for first
        let keptBytes = 0;
        const making = new Map();  // name -> the tickets waiting for it (none for one made ahead)
        const bytesOf = function(audio) { return audio.length * audio.numberOfChannels * 4; };
        // A sound made ahead that nobody has played yet stands first in line
        // to go: a guess must not push out the galaxy's music. The sound
        // just kept is not the one that goes for it.
        const keep = function(name, audio, ahead) {
            if (kept.has(name) || bytesOf(audio) > kKeptBytes) return;
            if (ahead) {
                const rest = Array.from(kept);
                kept.clear();
                kept.set(name, audio);
                for (let i = 0; i < rest.length; i++) kept.set(rest[i][0], rest[i][1]);
            } else {
                kept.set(name, audio);
            }
            keptBytes += bytesOf(audio);
            while (keptBytes > kKeptBytes) {
                const names = kept.keys();
                let oldest = names.next().value;
                if (oldest == name) oldest = names.next().value;
                keptBytes -= bytesOf(kept.get(oldest));
                kept.delete(oldest);
            }
        };
        const handOver = function(id, audio) {
            Module.arrivedSound = audio;
            try {
                Module['_orrery_sound_made'](id, audio ? 1 : 0);
            } finally {
                Module.arrivedSound = null;
            }
        };
        Module.hasKept = function(name) { return kept.has(name); };
        // A sound kept: handed over in a task of its own, as a made one is,
        // and now the most recently asked for.
        Module.keptSound = function(request) {
            const audio = kept.get(request.name);
            if (!audio) return false;
            kept.delete(request.name);
            kept.set(request.name, audio);
            const later = function() { handOver(request.id, audio); };
            setTimeout(later, 0);
            return true;
        };
        const copySlice = function() {
            const sound = arrived[0];
            // Plain property reads: this Emscripten's optimiser drops destructuring.
            const samples = sound.samples;
            try {
                if (samples.length > 0 && !sound.audio)
                    sound.audio = new AudioBuffer(
                        {numberOfChannels : 1, length : samples.length, sampleRate : sound.rate});
                const end = Math.min(samples.length, sound.done + sliceLength);
                if (end > sound.done)
                    sound.audio.copyToChannel(samples.subarray(sound.done, end), 0, sound.done);
                sound.done = end;
            } catch (e) {
                // As a sound that could not be made.
                sound.audio = null;
                sound.done = samples.length;
            }
            if (sound.done == samples.length) {
                arrived.shift();
                worker.postMessage({reuse : samples.buffer}, [samples.buffer]);
                const tickets = making.get(sound.name) || [];
                if (sound.audio) keep(sound.name, sound.audio, tickets.length == 0);
                making.delete(sound.name);
                for (let i = 0; i < tickets.length; i++) handOver(tickets[i], sound.audio);
            }
            if (arrived.length > 0) setTimeout(copySlice, 0);
        };
        const arrive = function(event) {
            const data = event.data;
            arrived.push({
                id : data.id,
                name : data.name,
                samples : data.samples,
                rate : data.rate,
                audio : null,
                done : 0
            });
            if (arrived.length == 1) setTimeout(copySlice, 0);
        };
        // The worker starts (its thread, its code fetched and compiled) only
        // for the first sound that may be made: a page nobody touches makes
        // none, and spends nothing on them while it loads.
        Module.makeSound = function(request) {
            const waiting = making.get(request.name);
            if (waiting) {
                if (request.id >= 0) waiting.push(request.id);
                return;
            }
            making.set(request.name, request.id >= 0 ? [request.id] : []);
            if (!worker) {
                worker = new Worker('sound-worker.js');
                worker.onmessage = arrive;
            }
            worker.postMessage(request);
        };
        // Sounds are made once the page may play them, after the player's
        // first click, tap or key (before it a browser starts no audio): the
        // first sound to arrive opens the page's audio, which takes a slow
        // phone a good part of a second, better spent on the first frames.
        // Until then the game plays on as with sounds not made yet.
        const activated = function() {
            return !navigator.userActivation || navigator.userActivation.hasBeenActive;
        };
        if (!activated()) {
            Module.soundsHeld = [];
            const kinds = [ 'pointerdown', 'pointerup', 'mousedown', 'keydown', 'touchend' ];
            const release = function() {
                if (!activated() || !Module.soundsHeld) return;
                for (let i = 0; i < kinds.length; i++) removeEventListener(kinds[i], later, true);
                const held = Module.soundsHeld;
                Module.soundsHeld = null;
                for (let i = 0; i < held.length; i++) Module.makeSound(held[i]);
            };
            // The page counts the gesture once its handlers have run.
            const later = function() { setTimeout(release, 0); };
            for (let i = 0; i < kinds.length; i++) addEventListener(kinds[i], later, true);
        }
    }
    const request = {id : ticket, name : UTF8ToString(name)};
    if (ticket < 0) {
        // Ahead of need only once the page may play sounds, and only one not
        // kept: a sound kept is not made again.
        if (!Module.soundsHeld && !Module.hasKept(request.name)) Module.makeSound(request);
        return;
    }
    if (Module.keptSound(request)) return;
    if (Module.soundsHeld)
        Module.soundsHeld.push(request);
    else
        Module.makeSound(request);
});
}  // namespace

void askForSound(const std::string& file, int ticket) {
    std::string name;
    if (!inSoundSet(file, name)) {
        soundMade(ticket, 0);
        return;
    }
    askWorker(name.c_str(), ticket);
}

bool decodeSoundFile(const std::string& file, Pcm& pcm) {
    if (std::string name; inSoundSet(file, name)) return synthesizeSound(name, pcm);
    const std::vector<uint8_t> bytes = readWhole(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, rate = 0, bits = 0, format = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = le32(chunk + 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) return false;  // cut short
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = static_cast<int>(le32(chunk + 12));
            bits = le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (format != 1 || bits != 16 || (channels != 1 && channels != 2) || rate <= 0) return false;
            const size_t frames = size / (2 * static_cast<size_t>(channels));
            if (frames == 0) return false;
            pcm.channels = channels;
            pcm.rate = rate;
            pcm.samples.resize(frames * static_cast<size_t>(channels));
            for (size_t i = 0; i < pcm.samples.size(); ++i)
                pcm.samples[i] = static_cast<int16_t>(le16(bytes.data() + body + 2 * i));
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return false;
}

}  // namespace kit::audio

// The worker's answer for the ticket: whether the page holds the sound, as an
// audio buffer, until this returns.
extern "C" EMSCRIPTEN_KEEPALIVE void orrery_sound_made(int ticket, int made) {
    kit::audio::soundMade(ticket, made != 0 ? kit::audio::createBufferFromPage() : 0);
}

namespace kit::web {
void makeSoundAhead(const std::string& file) {
    std::string name;
    if (audio::inSoundSet(dataPath(file), name)) audio::askWorker(name.c_str(), -1);
}
}  // namespace kit::web
