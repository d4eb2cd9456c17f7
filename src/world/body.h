// The Body: every thing in the world, from the craft to a spark of an
// explosion. A plain value record; what it is follows from its fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/color.h"
#include "world/name_generator.h"
#include "world/vec3.h"

// Kind codes for generate().
enum BodyKind : int32_t { kKindCreature = 0, kKindStar = 100, kKindPlanet = 200 };

// Team codes; creature tribes are 10..19.
enum Team : int32_t { kTeamPlayer = -1, kTeamStar = -2, kTeamPlanet = -3, kTeamNone = 0 };

// Move modes.
enum MoveMode : int32_t { kMoveSeek = 0, kMoveDrift = 1, kMoveFollow = 2, kMoveBounce = 3 };

// Sizes only grow by small steps, but they are capped so that size * 2 + 3
// (the radius) always fits an int32.
constexpr int32_t kMaxBodySize = 1'000'000'000;

// Cuts the fraction off towards zero. A value beyond the int32 range keeps to
// its nearest end, and a value that is not a number gives 0, instead of the
// undefined conversion.
inline int32_t truncToInt(float v) {
    if (v != v) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

struct Body {
    // ---- place and motion ----
    int32_t index = 0;                // position in the body list, rewritten every world step
    Vec3 pos{2000, 400, 0};           // window pixels; z stays 0
    Vec3 vel{0, 0, 0};                // pixels per world tick
    Vec3 steerVec{0, 0, 0};           // left by the last steering computation
    Vec3 spareVec{0, 0, 0};           // unused
    float maxSpeed = 2.0f;            // per-axis speed limit and steering speed
    int32_t radius = 1;               // drawing and contact radius, size * 2 + 3
    Color color{255, 100, 100, 255};  // fill colour
    int32_t moveMode = kMoveDrift;    // 0 seek, 1 drift, 2 follow, 3 drift with friction and bounce
    // ---- life and birth ----
    int32_t life = 1;           // ticks left; -1 endless
    bool dead = false;          // dying: fades, then removed
    bool birthReady = false;    // birth timer wrapped; consumed by the world tick
    bool canBirth = true;       // may give birth (fire)
    bool recruited = false;     // a companion whose gift the player took
    int32_t birthTimer = -1;    // ticks to next birth; -1 never
    int32_t birthPeriod = 100;  // reload value of the birth timer, ticks
    int32_t team = kTeamNone;   // -1 player side, -2 star, -3 planet, 10..19 tribes
    // ---- what its offspring are ----
    float shotSpeed = 0;      // offspring velocity and speed factor; 0 keeps generated
    float shotLife = 0;       // offspring life, truncated; 0 keeps generated
    float shotTimer = 0;      // -1 makes offspring barren
    float fireMode = 0;       // 0 homing, 1 ahead, 2 guard, 3, 90/180/270/360, 6000 grow, 7000 speed
    float shotSize = 1.0f;    // offspring size, truncated
    float spareScale = 1.0f;  // unused
    // ---- looks and fighting ----
    int32_t alpha = 230;                         // drawing opacity 0..255
    int32_t size = 1;                            // worn down by contacts; below 1 dies
    int32_t damage = 1;                          // taken from the size of a Body this one touches
    int32_t fade = 100;                          // ticks a dead Body stays before removal
    bool companion = false;                      // gift bearer that joins the player
    bool isPlayer = false;                       // the craft
    float areaLevel = 1.0f;                      // stars: halo scale and level of their Area
    int32_t spare2 = 0, spare3 = 0, spare4 = 0;  // unused
    float spare5 = 0.01f;                        // unused
    bool spareFlag = false;                      // unused
    bool joined = false;                         // the join chime for this companion has played
    int32_t spare6 = 0;                          // unused
    int32_t seed = 1;                            // drawn at generation; a star's Area seed
    std::string name = " ";                      // shown under stars and planets, posted on visits
    std::string caption = " ";                   // unused
    bool gate = false;                           // star that opens a new galaxy
    bool sunMark = false;                        // one of a star system's three suns
    int32_t spawnRange = 3000;                   // half-width of the square generation places it in
    int32_t pulse = 0;                           // animation counter, +1 per tick
    int32_t pulsePeriod = 500;                   // wrap value of pulse
    bool spareFlag2 = true;                      // unused
    float spare10 = -10000, spare11 = 100;       // unused
    int32_t spare7 = 0;                          // unused
    bool spareFlag3 = false;                     // unused
    bool explored = false;                       // visited planet or star
    int32_t spare9 = 0;                          // unused
    Vec3 followOffset{0, 0, 0};                  // offset from the player that move mode 2 heads for
    int32_t spare8 = 0;                          // unused
    bool explodes = false;                       // leaves an explosion when removed
    int32_t shotsExplode = 0;                    // 1 makes every offspring explode
    float savedBirthPeriod = 50.0f;              // player side: period saved while a moment halves it
    float friction = 0.9f;                       // velocity factor per tick unless move mode 1
    NameGenerator nameGen;                       // the Body's own name generator

    // Widened by 5 * radius, does the Body overlap the window?
    bool isOnScreen() const;

    // motion.cpp
    void steer(Vec3 seek, Vec3 follow);
    void move();
    void tickTimers();

    // generation.cpp
    void generate(int32_t kind, float level);
    void giveGift();

    // drawing/body_drawing.cpp
    void drawBody() const;
    void drawDying() const;
    void drawBlastRings() const;
};

// Removes the Body at position i; the ones after it move down, keeping order.
void removeBody(std::vector<Body>& bodies, size_t i);
