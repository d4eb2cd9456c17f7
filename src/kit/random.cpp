// The shared random sequence. Our own generator, so that a seed gives the same
// Areas on every platform: the classic linear congruence, top 15 bits out.
#include <algorithm>
#include <optional>

#include "kit/kit.h"

namespace kit {
namespace {
RandomSequence shared;
uint64_t draws = 0;
std::optional<uint32_t> chosenSeed;
uint32_t usedSeed = 1;
}  // namespace

int RandomSequence::rand() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

float RandomSequence::random(float a, float b) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    const float draw = static_cast<float>(rand());
    // The last factor keeps the result below hi.
    const float r = (draw * (hi - lo) / static_cast<float>(kRandMax) + lo) * 0.99999988f;
    return std::max(r, lo);
}

int rand() {
    ++draws;
    return shared.rand();
}

void srand(unsigned seed) { shared.state = seed; }

float random(float a, float b) {
    ++draws;
    return shared.random(a, b);
}

uint64_t randomDrawCount() { return draws; }

void chooseStartupSeed(uint32_t seed) { chosenSeed = seed; }
uint32_t startupSeed() { return usedSeed; }

void seedAtStartup(uint32_t tickSeed) {
    usedSeed = chosenSeed.value_or(tickSeed);
    kit::srand(usedSeed);
}

}  // namespace kit
