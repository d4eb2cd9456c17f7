// Generation: a Body made into a creature, a star or a planet from the shared
// random sequence, and a companion's gift. The order and number of draws are
// fixed, so an Area is the same every time its seed is entered.
#include "world/generation.h"

#include <algorithm>
#include <array>

#include "kit/kit.h"

namespace {

float random(float a, float b) { return kit::random(a, b); }
int32_t percentRoll() { return truncToInt(random(0.0f, 100.0f)); }
int32_t wholeRandom(float a, float b) { return truncToInt(random(a, b)); }

Vec3 randomPlace(int32_t spawnRange) {
    const float range = static_cast<float>(spawnRange);
    const float x = random(-range, range);
    const float y = random(-range, range);
    return {x, y, 0.0f};
}

Vec3 scaled(Vec3 v, float k) { return {v.x * k, v.y * k, v.z * k}; }

}  // namespace

// ---- stars --------------------------------------------------------------------

StarClass starClassFor(float c) {
    if (c <= 0.13f) return StarClass::B;
    if (c <= 0.6f) return StarClass::A;
    if (c <= 3.0f) return StarClass::F;
    if (c <= 7.6f) return StarClass::G;
    if (c <= 12.1f) return StarClass::K;
    return StarClass::M;
}

const char* starClassName(StarClass starClass) {
    switch (starClass) {
        case StarClass::M:
            return "M star";
        case StarClass::K:
            return "K star";
        case StarClass::G:
            return "G star";
        case StarClass::F:
            return "F star";
        case StarClass::A:
            return "A star";
        case StarClass::B:
            return "B star";
    }
    return "M star";
}

Color mStarColor(float q) {
    static constexpr std::array<Color, 9> kPalette{{
        {193, 150, 129},
        {247, 205, 177},
        {213, 165, 157},
        {255, 206, 183},
        {242, 198, 170},
        {253, 211, 183},
        {253, 235, 239},
        {211, 136, 101},
        {225, 195, 188},
    }};
    for (size_t i = 0; i + 1 < kPalette.size(); ++i) {
        if (q < 10.0f * static_cast<float>(i + 1)) return kPalette[i];
    }
    return kPalette.back();
}

void dressStar(Body& star, float classRoll) {
    // The rows are nested: a hotter class passes every cooler row on the
    // way, and each row draws its size and colour again.
    const StarClass starClass = starClassFor(classRoll);
    star.size = wholeRandom(3, 7);
    star.color = mStarColor(random(0, 100));
    if (starClass == StarClass::M) return;
    star.size = wholeRandom(7, 10);
    star.color = Color(251, 190, 233);
    if (starClass == StarClass::K) return;
    star.size = wholeRandom(9, 11);
    star.color = Color(214, 212, 125);
    if (starClass == StarClass::G) return;
    star.size = wholeRandom(11, 15);
    {
        const int32_t r = wholeRandom(114, 228);
        const int32_t g = wholeRandom(116, 232);
        const int32_t b = wholeRandom(248, 255);
        star.color = Color(r, g, b);
    }
    if (starClass == StarClass::F) return;
    star.size = wholeRandom(14, 18);
    {
        const int32_t r = wholeRandom(92, 186);
        const int32_t g = wholeRandom(102, 204);
        star.color = Color(r, g, 255);
    }
    if (starClass == StarClass::A) return;
    star.size = wholeRandom(18, 66);
    const int32_t r = wholeRandom(81, 162);
    const int32_t g = wholeRandom(92, 185);
    star.color = Color(r, g, 255);
}

// ---- planets --------------------------------------------------------------------

namespace {
struct PlanetRow {
    PlanetKind kind;
    const char* name;
    float below;  // the row holds for a roll under this
    float minSize, maxSize;
};
constexpr std::array<PlanetRow, 8> kPlanetRows{{
    {PlanetKind::Iceball, "Iceball", 100.0f, 10, 20},
    {PlanetKind::GasGiant, "Gas Giant", 80.0f, 50, 200},
    {PlanetKind::RingedGasGiant, "Ringed Gas Giant", 20.0f, 50, 200},
    {PlanetKind::Asteroids, "Asteroids", 10.0f, 8, 15},
    {PlanetKind::RockWorld, "Rock world without atmosphere", 5.0f, 10, 20},
    {PlanetKind::RockyColdWorld, "Rocky cold world with atmosphere", 2.0f, 10, 20},
    {PlanetKind::WaterWorld, "Water World", 0.01f, 10, 20},
    {PlanetKind::WorldWithLife, "World with life!", 0.001f, 10, 20},
}};
}  // namespace

PlanetKind planetKindFor(float h) {
    PlanetKind kind = PlanetKind::Iceball;
    for (const PlanetRow& row : kPlanetRows) {
        if (h < row.below) kind = row.kind;
    }
    return kind;
}

const char* planetKindName(PlanetKind kind) {
    for (const PlanetRow& row : kPlanetRows) {
        if (row.kind == kind) return row.name;
    }
    return "Iceball";
}

void sizePlanet(Body& planet, float h) {
    for (const PlanetRow& row : kPlanetRows) {
        if (h < row.below) planet.size = wholeRandom(row.minSize, row.maxSize);
    }
}

// ---- creatures and gifts ------------------------------------------------------

float creatureFireModeFor(int32_t a) {
    if (a < 5) return 0;
    if (a < 10) return 2;
    if (a < 30) return 360;
    if (a < 40) return 270;
    if (a < 50) return 180;
    if (a < 60) return 90;
    return 1;
}

Gift giftFor(int32_t g) {
    static constexpr std::array<Gift, 10> kGifts{{
        {"We shoot Homing missiles!", 0},
        {"We shoot up!", 360},
        {"We shoot left!", 270},
        {"We shoot down!", 180},
        {"We shoot right!", 90},
        {"We shoot ahead!", 1},
        {"We shoot a big torpedo!", 1},
        {"We grow you!", 6000},
        {"We make you faster!", 7000},
        {"Exploders!", 1},
    }};
    return kGifts[static_cast<size_t>(std::clamp(g / 10, 0, 9))];
}

void applyGift(Body& companion, int32_t g) {
    companion.birthPeriod = companion.birthTimer = wholeRandom(20, 50);
    companion.fireMode = 1;
    const Gift gift = giftFor(g);
    companion.fireMode = gift.fireMode;
    switch (std::clamp(g / 10, 0, 9)) {
        case 6:  // a big torpedo, and the first one comes sooner than the rest
            companion.birthPeriod *= 2;
            companion.shotSize = random(10, 20);
            break;
        case 7:
            companion.birthPeriod = 1000;
            break;
        case 8:
            companion.birthPeriod = 100;
            break;
        case 9:
            companion.birthPeriod *= 2;
            companion.shotsExplode = 1;
            break;
        default:
            break;
    }
}

void Body::giveGift() { applyGift(*this, percentRoll()); }

// ---- generate -------------------------------------------------------------------

namespace {

void generateCreature(Body& body, float level) {
    body.pos = randomPlace(body.spawnRange);
    const float d = std::min(10.0f, level + 0.1f);
    const float vx = random(-d, d);
    const float vy = random(-d, d);
    body.vel = {vx, vy, 0};
    const int32_t red = wholeRandom(80, 255);
    const int32_t green = wholeRandom(80, 255);
    const int32_t blue = wholeRandom(80, 255);
    body.color = Color(red, green, blue);
    body.maxSpeed = random(d + 0.1f, d + 1.0f);
    body.size = wholeRandom(level + 2.0f, level + 10.0f);
    const int32_t r = wholeRandom(2, level + 10.0f);
    body.shotSpeed = body.maxSpeed;
    body.shotSize += level;

    const int32_t p = percentRoll();
    body.moveMode = kMoveDrift;
    body.life = wholeRandom(100, 300);
    if (p < 5) {
        body.moveMode = kMoveSeek;
        body.life = wholeRandom(300, 1000);
    }
    body.team = wholeRandom(10, 20);
    body.fade = std::max(r + 15, 10);

    if (percentRoll() < 80) {
        body.birthPeriod = body.birthTimer = wholeRandom(10, 200);
        body.fireMode = creatureFireModeFor(wholeRandom(0, 90));
    }
    if (percentRoll() < 5) {
        body.moveMode = kMoveFollow;
        body.maxSpeed *= 0.2f;
    }
    // Drawn even when the roll above already chose a mode; this one wins.
    if (percentRoll() < 5) {
        body.moveMode = kMoveBounce;
        body.fireMode = 3;
    }

    if (body.moveMode == kMoveDrift) {
        const float lo = -1.001f - d;
        const float hi = d + 1.001f;
        const float x = random(lo, hi);
        const float y = random(lo, hi);
        const float m = random(1.0f, 2.9f);
        body.vel = scaled(Vec3{x, y, 0}, m);
        body.shotSpeed = body.vel.x;
        body.maxSpeed = 2.0f * body.vel.x;
    }
}

void generateStar(Body& body) {
    body.alpha = 255;
    body.team = kTeamStar;
    body.pos = randomPlace(body.spawnRange);
    body.areaLevel = random(1, 6);
    if (percentRoll() < 10) body.areaLevel += random(0, 5);
    dressStar(body, random(0.0001f, 99.9f));
    body.name = body.nameGen.makeName(wholeRandom(4, 8));
    body.moveMode = kMoveDrift;
    body.life = -1;
    body.vel = {0, 0, 0};
    body.maxSpeed = 0;
}

void generatePlanet(Body& body) {
    const float vx = random(-1.001f, 1.001f);
    const float vy = random(-1.001f, 1.001f);
    body.vel = {vx, vy, 0};
    const int32_t red = wholeRandom(100, 255);
    const int32_t green = wholeRandom(100, 255);
    const int32_t blue = wholeRandom(100, 255);
    body.color = Color(red, green, blue);
    body.maxSpeed = random(0.001f, 4.0f);
    body.pos = randomPlace(body.spawnRange);
    body.team = kTeamPlanet;
    sizePlanet(body, random(0.0001f, 99.9f));
    body.name = body.nameGen.makeName(wholeRandom(3, 8));
}

}  // namespace

void Body::generate(int32_t kind, float level) {
    explodes = false;
    index = 0;
    pos = {400, 400, 0};
    vel = {0, 0, 0};
    moveMode = kMoveDrift;
    maxSpeed = level + 2.0f;
    radius = 1;
    life = -1;
    dead = false;
    birthReady = false;
    birthTimer = -1;
    birthPeriod = 100;
    team = kTeamNone;
    shotSpeed = 0;
    shotLife = 0;
    shotTimer = 0;
    fireMode = 0;
    alpha = 230;
    size = 1;
    damage = 1;
    fade = 100;
    companion = false;
    isPlayer = false;
    spare2 = spare3 = spare4 = 0;
    spare5 = 0.01f;
    seed = truncToInt(random(1.0f, 2147483648.0f));
    shotSize = random(1, 20);
    gate = false;
    sunMark = false;
    spawnRange = 4 * kit::windowWidth();

    switch (kind) {
        case kKindCreature:
            generateCreature(*this, level);
            break;
        case kKindStar:
            generateStar(*this);
            break;
        case kKindPlanet:
            generatePlanet(*this);
            break;
        default:
            break;
    }

    damage = truncToInt(static_cast<float>(size) * 0.3f + 1.0f);
    // The level caps a Body's speed, and stands in for a speed below 1.
    if (maxSpeed > level) maxSpeed = level;
    if (maxSpeed < 1) maxSpeed = level;
    if (shotSpeed > level) shotSpeed = level;
    if (shotSpeed < 1) shotSpeed = level;
    if (vel.x < 1) vel.x = 4;
    tickTimers();
}
