// Every field of a Body under its own member name, in declaration order: the
// headless runner's listing and hash, and the tests' field-by-field checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/body.h"

// Calls visit(name, value) once per member, in declaration order. The
// values are int32_t, float, bool, Vec3, Color, std::string or NameGenerator.
template <typename Visit>
void forEachBodyField(const Body& b, Visit&& visit) {
    visit("index", b.index);
    visit("pos", b.pos);
    visit("vel", b.vel);
    visit("steerVec", b.steerVec);
    visit("spareVec", b.spareVec);
    visit("maxSpeed", b.maxSpeed);
    visit("radius", b.radius);
    visit("color", b.color);
    visit("moveMode", b.moveMode);
    visit("life", b.life);
    visit("dead", b.dead);
    visit("birthReady", b.birthReady);
    visit("canBirth", b.canBirth);
    visit("recruited", b.recruited);
    visit("birthTimer", b.birthTimer);
    visit("birthPeriod", b.birthPeriod);
    visit("team", b.team);
    visit("shotSpeed", b.shotSpeed);
    visit("shotLife", b.shotLife);
    visit("shotTimer", b.shotTimer);
    visit("fireMode", b.fireMode);
    visit("shotSize", b.shotSize);
    visit("spareScale", b.spareScale);
    visit("alpha", b.alpha);
    visit("size", b.size);
    visit("damage", b.damage);
    visit("fade", b.fade);
    visit("companion", b.companion);
    visit("isPlayer", b.isPlayer);
    visit("areaLevel", b.areaLevel);
    visit("spare2", b.spare2);
    visit("spare3", b.spare3);
    visit("spare4", b.spare4);
    visit("spare5", b.spare5);
    visit("spareFlag", b.spareFlag);
    visit("joined", b.joined);
    visit("spare6", b.spare6);
    visit("seed", b.seed);
    visit("name", b.name);
    visit("caption", b.caption);
    visit("gate", b.gate);
    visit("sunMark", b.sunMark);
    visit("spawnRange", b.spawnRange);
    visit("pulse", b.pulse);
    visit("pulsePeriod", b.pulsePeriod);
    visit("spareFlag2", b.spareFlag2);
    visit("spare10", b.spare10);
    visit("spare11", b.spare11);
    visit("spare7", b.spare7);
    visit("spareFlag3", b.spareFlag3);
    visit("explored", b.explored);
    visit("spare9", b.spare9);
    visit("followOffset", b.followOffset);
    visit("spare8", b.spare8);
    visit("explodes", b.explodes);
    visit("shotsExplode", b.shotsExplode);
    visit("savedBirthPeriod", b.savedBirthPeriod);
    visit("friction", b.friction);
    visit("nameGen", b.nameGen);
}

struct BodyFieldBytes {
    const char* name;   // member name
    std::string bytes;  // the value's own bytes, no padding; strings with their length first
};

// One entry per member, each holding the bytes the hash runs over.
std::vector<BodyFieldBytes> bodyFieldBytes(const Body& body);

// FNV-1a, 64 bits, over the bytes of every field of every Body in list order.
uint64_t hashBodies(const std::vector<Body>& bodies);
uint64_t hashBody(const Body& body);
