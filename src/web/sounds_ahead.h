// The music of the star the craft is heading for, made before the craft
// gets there: making a star's beat and lead takes the page's sound worker a
// core for a tenth of a second or more, which on a phone's few cores took
// frames from the very moment of entering, and the music came late. The
// page makes them while the craft flies there and keeps them, and entering
// starts them at once. Nothing of the game's changes: it reads where the
// craft and the stars are, and the music a star's seed gives.
#pragma once

#include <optional>

#include "game/ofApp.h"
#include "kit/run_front.h"

class SoundsAheadFront final : public kit::ForwardingFront {
public:
    SoundsAheadFront(ofBaseApp& inner, const ofApp& game) : ForwardingFront(inner), game_(game) {}

    void update() override;

private:
    const ofApp& game_;
    int frames_ = 0;  // since the last Area entry
    int32_t area_ = 0;
    bool inGalaxy_ = false;
    std::optional<int32_t> askedFor_;  // the seed of the Area whose music was asked for last
};
