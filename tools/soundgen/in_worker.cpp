// The sound set's generator as the page's sound worker runs it: the file of
// this name (under "sounds/"), made whole, as 16-bit mono samples at the
// set's rate, off the game's thread.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render.h"

// The samples, in memory the caller frees; null (and count 0) for a name
// the set has not.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* soundgen_make(const char* name, int* count) {
    *count = 0;
    const std::string wanted = name;
    for (const soundgen::Family& family : soundgen::families()) {
        for (const int number : soundgen::numbers(family)) {
            if (soundgen::fileName(family, number) != wanted) continue;
            const std::vector<short> samples = soundgen::toPcm(soundgen::renderSound(family.kind, number));
            if (samples.empty()) return nullptr;
            auto* out = static_cast<int16_t*>(std::malloc(samples.size() * sizeof(int16_t)));
            if (out == nullptr) return nullptr;
            std::memcpy(out, samples.data(), samples.size() * sizeof(int16_t));
            *count = static_cast<int>(samples.size());
            return out;
        }
    }
    return nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE int soundgen_rate() { return soundgen::kRate; }
