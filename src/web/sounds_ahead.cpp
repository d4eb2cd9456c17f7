#include "web/sounds_ahead.h"

#include <cmath>
#include <string>

#include "game/area_music.h"
#include "game/globals.h"
#include "kit/web/page.h"

namespace {
// A look every third of a second is soon enough: the craft covers a few
// pixels a frame.
constexpr int kFramesBetweenLooks = 20;
// An entry's own frames are the busiest of all (a new Area, its first
// sounds): none is looked ahead for in the second after one.
constexpr int kQuietAfterEntry = 60;
// A star this near (window pixels), and ahead of the craft's heading within
// this angle, is the one it is heading for.
constexpr float kNear = 480.0f;
constexpr float kAheadCosine = 0.7f;  // 45 degrees

// The unexplored star (or sun) the craft is heading for, or null.
const Body* starAhead(const std::vector<Body>& bodies) {
    if (bodies.empty()) return nullptr;
    const Body& craft = bodies[0];
    const float speed = std::hypot(craft.vel.x, craft.vel.y);
    if (speed <= 0) return nullptr;
    const Body* nearest = nullptr;
    float nearestDistance = kNear;
    for (size_t i = 1; i < bodies.size(); ++i) {
        const Body& body = bodies[i];
        if (body.team != kTeamStar || body.explored) continue;
        const float dx = body.pos.x - craft.pos.x, dy = body.pos.y - craft.pos.y;
        const float distance = std::hypot(dx, dy);
        if (distance >= nearestDistance || distance <= 0) continue;
        if ((dx * craft.vel.x + dy * craft.vel.y) / (distance * speed) < kAheadCosine) continue;
        nearest = &body;
        nearestDistance = distance;
    }
    return nearest;
}
}  // namespace

void SoundsAheadFront::update() {
    ForwardingFront::update();
    if (game_.lastAreaSeed != area_ || inGalaxy != inGalaxy_) {
        area_ = game_.lastAreaSeed;
        inGalaxy_ = inGalaxy;
        frames_ = 0;
    }
    if (++frames_ < kQuietAfterEntry || frames_ % kFramesBetweenLooks != 0) return;
    const Body* star = starAhead(game_.bodies);
    if (star == nullptr) return;
    const int32_t seed = areaSeedEnteredBy(*star, inGalaxy);
    if (askedFor_ == seed) return;
    askedFor_ = seed;
    for (const std::string& file : areaMusicFiles(seed)) kit::web::makeSoundAhead(file);
}
