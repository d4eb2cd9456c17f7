// The music an Area entry starts, known before the entry from the Area's
// seed alone: the entry draws its stems from the shared sequence, a look
// ahead from a sequence of its own, by the one function.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "world/body.h"

struct AreaStems {
    int beat = 1, kick = 1, bass = 0, lead = 1;
};

// The four stems, drawn in the entry's order (the shared sequence reseeded
// with the Area's seed just before).
template <class Draw>
AreaStems drawAreaStems(Draw random) {
    const auto truncated = [](float v) { return static_cast<int>(v); };
    AreaStems stems;
    stems.beat = truncated(random(1.0f, 64.0f));
    stems.kick = std::max(1, truncated(random(0.0f, 6.0f)));
    stems.bass = truncated(random(0.0f, 52.0f));
    stems.lead = truncated(random(1.0f, 50.0f));
    return stems;
}

// The files an entry into the Area of this seed plays at once: its beat,
// then its lead (the galaxy's own lead in the galaxy).
std::vector<std::string> areaMusicFiles(int32_t seed);

// The seed of the Area that touching the star enters: from the galaxy a
// star's system, or a new galaxy through a gate; from a system, by a sun,
// the galaxy.
int32_t areaSeedEnteredBy(const Body& star, bool fromGalaxy);
