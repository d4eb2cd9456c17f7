// The sound set in the browser: each file the game plays is synthesised in
// the page, by the same code that writes the desktop's files, so the page
// downloads no sound at all.
#include <string>

#include "kit/sound_decode.h"
#include "render.h"

namespace kit::audio {

bool soundSetHas(const std::string& name) {
    for (const soundgen::Family& family : soundgen::families())
        for (const int number : soundgen::numbers(family))
            if (soundgen::fileName(family, number) == name) return true;
    return false;
}

bool synthesizeSound(const std::string& name, Pcm& pcm) {
    for (const soundgen::Family& family : soundgen::families()) {
        for (const int number : soundgen::numbers(family)) {
            if (soundgen::fileName(family, number) != name) continue;
            const std::vector<short> samples = soundgen::toPcm(soundgen::renderSound(family.kind, number));
            if (samples.empty()) return false;
            pcm.channels = 1;
            pcm.rate = soundgen::kRate;
            pcm.samples.assign(samples.begin(), samples.end());
            return true;
        }
    }
    return false;
}

}  // namespace kit::audio
