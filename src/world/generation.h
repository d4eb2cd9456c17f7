// The kinds of things in space: the tables that turn a roll into a star class,
// a planet kind, a creature's way of firing or a companion's gift. Generation
// draws the roll; these take it as given, so each rule can be looked at alone.
#pragma once

#include <cstdint>

#include "kit/color.h"
#include "world/body.h"

enum class StarClass { M, K, G, F, A, B };
StarClass starClassFor(float classRoll);  // classRoll 0.0001..99.9
const char* starClassName(StarClass starClass);
Color mStarColor(float paletteRoll);  // paletteRoll 0..100
// Size and colour from every class row the roll passes, with their draws.
void dressStar(Body& star, float classRoll);

enum class PlanetKind {
    Iceball,
    GasGiant,
    RingedGasGiant,
    Asteroids,
    RockWorld,
    RockyColdWorld,
    WaterWorld,
    WorldWithLife,
};
PlanetKind planetKindFor(float kindRoll);  // kindRoll 0.0001..99.9
const char* planetKindName(PlanetKind kind);
// Size from every kind row the roll passes, one draw each.
void sizePlanet(Body& planet, float kindRoll);

// A creature's way of firing from its roll 0..89.
float creatureFireModeFor(int32_t roll);

struct Gift {
    const char* name;  // as the companion would announce it
    float fireMode;
};
Gift giftFor(int32_t roll);  // roll 0..99
// The gift of roll g: birth period, timer and fire mode, and the extras.
void applyGift(Body& companion, int32_t roll);
