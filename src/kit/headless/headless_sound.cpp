// Headless sound record: placeholder until the sound system lands.
#include "kit/headless.h"

namespace kit::headless {
namespace {
std::vector<SoundEvent>& events() {
    static std::vector<SoundEvent> list;
    return list;
}
}  // namespace
const std::vector<SoundEvent>& soundEvents() { return events(); }
void clearSoundEvents() { events().clear(); }
void resetSounds() { events().clear(); }
}  // namespace kit::headless
