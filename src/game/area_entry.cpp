// Area entry: an Area rebuilt at once from a seed. A negative seed gives the
// galaxy of named stars, some of them gates; a star's seed gives its system of
// creatures, three suns, companions and planets. The order of the random draws
// is what makes an Area the same again for the same seed and level.
#include "game/area_entry.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/area_music.h"
#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace {
constexpr int kSunCount = 3;
const Color kGalaxySky{208, 231, 250, 255};
const Color kSunColor{255, 255, 255, 255};
constexpr int32_t kSunAlpha = 180;
constexpr int32_t kCompanionRadius = 20;
constexpr int kGalaxyNameLength = 8;  // nine letters

int32_t truncated(float v) { return static_cast<int32_t>(v); }

// A companion of the player's colour that drifts until the player touches it,
// then follows at its offset.
Body makeCompanion(float level, Color playerColor) {
    Body companion;
    companion.generate(kKindCreature, 0.0f);
    companion.companion = true;
    const double hh = static_cast<double>(static_cast<int>(kit::windowHeight() * 0.1));
    const double ww = static_cast<double>(static_cast<int>(kit::windowWidth() * 0.1));
    const float a = kit::random(static_cast<float>(-hh), static_cast<float>(hh));
    const float b = kit::random(static_cast<float>(-ww), static_cast<float>(ww));
    companion.followOffset = Vec3{b, a, 0.0f};
    companion.canBirth = false;
    companion.moveMode = kMoveDrift;
    companion.shotLife = 200.0f;
    companion.shotSpeed = static_cast<float>(static_cast<double>(kit::random(0.0f, 1.0f)) + 2.1);
    companion.maxSpeed = 1.0f;
    companion.life = -1;
    companion.color = playerColor;
    companion.shotSize = 1.0f;
    companion.radius = kCompanionRadius;
    companion.team = kTeamPlayer;
    companion.birthPeriod = companionBirthPeriod(truncated(kit::random(5.0f, 80.0f)), level);
    kit::logNotice(levelText(level));
    companion.giveGift();
    return companion;
}

Body makePlanet() {
    Body planet;
    planet.generate(kKindPlanet, 0.0f);
    planet.radius = 2 * planet.size;
    planet.life = -1;
    planet.team = kTeamPlanet;
    planet.canBirth = false;
    return planet;
}

// Suns at pi..pi+2, level-0 creatures after them; the creatures before keep
// the Area's level.
void layOutStarSystem(std::vector<Body>& bodies, size_t pi) {
    for (size_t k = pi + kSunCount; k < bodies.size(); ++k) bodies[k].generate(kKindCreature, 0.0f);
    for (size_t k = pi; k < pi + kSunCount && k < bodies.size(); ++k) {
        Body& sun = bodies[k];
        sun.generate(kKindStar, 0.0f);
        sun.name = " ";
        sun.size = truncated(kit::random(10.0f, 20.0f));
        sun.color = kSunColor;
        sun.alpha = kSunAlpha;
        sun.sunMark = true;
    }
}
}  // namespace

int32_t companionBirthPeriod(int32_t draw, float level) {
    int32_t d = draw;
    if (d > 30) d = truncated(static_cast<float>(d) - level);
    return std::max(5, truncated(static_cast<float>(d) - level));
}

// As a stream writes a float by default: six significant digits, printf's
// %g. A stream would be the first one the game makes, and the browser's C++
// library builds its locale for that, a frame's worth of time.
std::string levelText(float level) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(level));
    return text;
}

void ofApp::enterArea(int32_t seed, float level) {
    lastAreaSeed = seed;
    lastAreaLevel = level;

    // The background comes before the reseed: it is not fixed by the seed.
    const int blue = truncated(kit::random(100.0f, 200.0f));
    const int green = truncated(kit::random(100.0f, 200.0f));
    const int red = truncated(kit::random(100.0f, 200.0f));
    kit::background(red, green, blue, 255);
    if (seed == -1) {
        kit::background(kGalaxySky.r, kGalaxySky.g, kGalaxySky.b, kGalaxySky.a);
        worldTickInterval = 5.0f;  // entering the galaxy ends a moment's slowness
    }

    kit::srand(static_cast<unsigned>(seed));
    const AreaStems stems = drawAreaStems([](float a, float b) { return kit::random(a, b); });
    startAreaMusic(seed, stems.beat, stems.kick, stems.bass, stems.lead);

    // The craft and the companions following it come along.
    const Body craft = bodies[0];
    std::vector<Body> carried;
    for (size_t i = 1; i < bodies.size(); ++i) {
        if (bodies[i].companion && bodies[i].moveMode == kMoveFollow) carried.push_back(bodies[i]);
    }
    bodies.clear();

    const float companionRoll = kit::random(2.0f, 4.0f);
    const size_t pi = static_cast<size_t>(truncated(companionRoll));
    const float limit = level + 100.0f;
    if (limit > 0.0f) {
        for (int i = 0; limit > static_cast<float>(i); ++i) {
            Body creature;
            creature.generate(kKindCreature, level);
            bodies.push_back(creature);
        }
    }
    if (seed > 0) layOutStarSystem(bodies, pi);
    for (size_t c = 1; c < pi; ++c) bodies.push_back(makeCompanion(level, playerColor));
    const int planets = truncated(kit::random(1.0f, 8.0f));
    for (int p = 0; p < planets; ++p) bodies.push_back(makePlanet());

    // The list always holds the planets, so there is a place 0 for the craft.
    bodies[0] = craft;
    contactGrace = contactGraceTicks;

    if (seed <= -1) {
        if (seed == -1) {
            kit::srand(static_cast<unsigned>(galaxySeed));
        } else {
            kit::srand(static_cast<unsigned>(-static_cast<int64_t>(seed)));
            galaxyOffset = Shift2{};
        }
        for (size_t k = 1; k < bodies.size(); ++k) {
            bodies[k].generate(kKindStar, 0.0f);
            bodies[k].name = nameGen.makeName(kGalaxyNameLength);
        }
        for (Body& body : bodies) {
            body.pos.x -= galaxyOffset.x;
            body.pos.y -= galaxyOffset.y;
        }
        const size_t gates = static_cast<size_t>(truncated(kit::random(4.0f, 8.0f)));
        for (size_t k = 1; k < gates && k < bodies.size(); ++k) bodies[k].gate = true;
        // Bits from a larger galaxy beyond the end of this one mark nothing.
        const size_t marked = std::min(exploredStars.size(), bodies.size());
        for (size_t i = 0; i < marked; ++i) {
            if (exploredStars[i]) bodies[i].explored = true;
        }
    }

    bodies.insert(bodies.end(), carried.begin(), carried.end());
    releaseFinishedIntro();
}
