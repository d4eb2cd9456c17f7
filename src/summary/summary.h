// A JSON summary of the game's state for the headless runner: seeds, place,
// population by team, the craft, the moment, explored stars, messages and a
// hash of every Body, optionally every Body listed field by field.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ofApp.h"
#include "kit/headless.h"

using SimJson = nlohmann::ordered_json;

SimJson bodyJson(const Body& body);
SimJson simSummary(const ofApp& app, int64_t frame, bool withBodies);
// FNV-1a over every field of every call in the headless draw record, floats
// by their bits: the same only for the same picture drawn the same way.
uint64_t hashDrawCalls(const std::vector<kit::headless::DrawCall>& calls);
std::string hexHash(uint64_t hash);

// FNV-1a over a run's sound record as it grows: every operation in order,
// with the player it concerns (numbered by first use, since addresses differ
// from run to run), its file and its value by the float's bits.
class SoundRecordHash {
public:
    void add(const std::vector<kit::headless::SoundEvent>& events);
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
    std::vector<const void*> players_;  // in order of first use
};
