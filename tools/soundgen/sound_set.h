// The files of the sound set, by kind: what the game loads, and what the
// generator writes and the checker measures.
#pragma once

#include <string>
#include <vector>

namespace soundgen {

enum class Kind { Intro, Beat, Kick, Bass, Lead, Calm, Explore, Hush, Touch };

struct Family {
    Kind kind;
    const char* prefix;  // a whole file name when first > last
    int first, last;     // a single file has the one number `first`
};

inline const std::vector<Family>& families() {
    static const std::vector<Family> all{
        {Kind::Intro, "introVORNAL.wav", 1, 0}, {Kind::Beat, "beat140", 1, 63},
        {Kind::Kick, "kicker", 1, 5},           {Kind::Bass, "bassDB0", 0, 51},
        {Kind::Lead, "synthLead0", 1, 49},      {Kind::Calm, "leaving1.wav", 1, 0},
        {Kind::Explore, "explore", 1, 4},       {Kind::Hush, "hush.wav", 1, 0},
        {Kind::Hush, "hush2.wav", 2, 1},        {Kind::Touch, "medtouch.wav", 1, 0}};
    return all;
}

inline std::string fileName(const Family& family, int number) {
    if (family.first > family.last) return family.prefix;
    return family.prefix + std::to_string(number) + ".wav";
}

// The numbers of a family; a single file has the one number `first`.
inline std::vector<int> numbers(const Family& family) {
    if (family.first > family.last) return {family.first};
    std::vector<int> all;
    for (int n = family.first; n <= family.last; ++n) all.push_back(n);
    return all;
}

inline bool isLoop(Kind kind) { return kind == Kind::Beat || kind == Kind::Kick; }

inline const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Intro:
            return "intro";
        case Kind::Beat:
            return "beat";
        case Kind::Kick:
            return "kick";
        case Kind::Bass:
            return "bass";
        case Kind::Lead:
            return "lead";
        case Kind::Calm:
            return "calm";
        case Kind::Explore:
            return "explore";
        case Kind::Hush:
            return "hush";
        case Kind::Touch:
            return "touch";
    }
    return "?";
}

}  // namespace soundgen
