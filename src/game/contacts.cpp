// Contacts: what happens when two Bodies touch. Fights between teams, the
// craft recruiting companions, planets explored and stars entered. Bodies are
// named by position, since a star contact rebuilds the whole list; after any
// Area change the grace counter holds off every remaining pair.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/kit.h"

namespace {

bool touching(const Body& a, const Body& b) {
    const double dx = static_cast<double>(a.pos.x) - b.pos.x;
    const double dy = static_cast<double>(a.pos.y) - b.pos.y;
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    const float reach = static_cast<float>(static_cast<int64_t>(a.radius) + b.radius);
    return reach >= distance;
}

// A size after a random gain, cut to whole numbers and kept below the cap.
int32_t grown(int32_t size, float gain) {
    return std::min(truncToInt(gain + static_cast<float>(size)), kMaxBodySize);
}

void fight(ofApp& app, size_t ia, size_t ib) {
    std::vector<Body>& bodies = app.bodies;
    if (bodies[ia].team == bodies[ib].team || bodies[ia].dead || bodies[ib].dead) return;
    if (!bodies[ia].isPlayer) {
        if (bodies[ib].isPlayer) app.hush2Player.play();
        if (bodies[ib].team == kTeamPlayer) {
            app.countDiscovery();
            app.hushPlayer.play();
        }
    }
    Body& a = bodies[ia];
    Body& b = bodies[ib];
    // Companions take no damage; they only deal it.
    if (a.companion) return;
    if (a.moveMode == kMoveBounce) b.vel = {-b.vel.x, -b.vel.y, -b.vel.z};
    a.size = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(a.size) - b.damage));
}

void meetCompanion(ofApp& app, size_t ia, size_t ib) {
    std::vector<Body>& bodies = app.bodies;
    if (bodies[ib].moveMode == kMoveDrift && !bodies[ib].recruited) {
        app.countDiscovery();
        Body& craft = bodies[0];
        craft.size = grown(craft.size, kit::random(1.0f, 5.0f));
        craft.radius = craft.size * 2;
        Body& companion = bodies[ib];
        companion.canBirth = true;
        companion.recruited = true;
        companion.life = truncToInt(kit::random(5000.0f, 20000.0f));
        companion.birthTimer = 0;  // fires on its next tick
        if (companion.fireMode == 6000.0f) craft.size = std::min(craft.size + companion.size, kMaxBodySize);
        if (companion.fireMode == 7000.0f) {
            craft.maxSpeed += 1;
            companion.canBirth = false;
        }
    }
    // Drawn on every tick of touching: the companion's pace wavers while it
    // keeps close.
    bodies[ib].moveMode = kMoveFollow;
    bodies[ib].maxSpeed = bodies[ia].maxSpeed * kit::random(0.91f, 0.99f);
    if (!bodies[ib].joined) {
        app.chimePlayer.play();
        bodies[ib].joined = true;
        bodies[ia].dead = false;  // a new companion revives a dying craft
    }
}

void visitPlanet(ofApp& app, size_t ia) {
    std::vector<Body>& bodies = app.bodies;
    bodies[ia].explored = true;
    app.countDiscovery();
    app.messages.pushMessage(bodies[ia].name);
    const int cue = std::clamp(truncToInt(kit::random(0.0f, 5.0f)), 1, 4);
    bodies[0].size = grown(bodies[0].size, kit::random(1.0f, 5.0f));
    app.playExploreCue(cue);
}

void enterStar(ofApp& app, size_t ia) {
    // Copied out: every path below ends in an Area entry that rebuilds the list.
    const Body star = app.bodies[ia];
    app.warpCountdown = app.warpTicks;
    inGalaxy = !inGalaxy;
    if (star.gate) {
        inGalaxy = true;
        app.extendExploredStars();
        app.messages.pushMessage("Entering new area");
        app.enterArea(-star.seed, star.areaLevel);
        return;
    }
    if (inGalaxy) {
        // A sun of a star system: back to the galaxy.
        app.enterArea(-1, 1.0f);
        return;
    }
    app.countDiscovery();
    app.messages.pushMessage(star.name);
    if (star.index >= 0 && static_cast<size_t>(star.index) < app.exploredStars.size()) {
        app.exploredStars[static_cast<size_t>(star.index)] = true;
    }
    app.enterArea(star.seed, star.areaLevel);
}

}  // namespace

void ofApp::resolveContacts() {
    // Both sizes are read again at every step: a contact may rebuild the list,
    // and its grace counter then skips every remaining pair.
    for (size_t i = 0; i < bodies.size(); ++i) {
        for (size_t j = 0; j < bodies.size(); ++j) {
            if (contactGrace != 0) return;
            if (i != j) resolveContact(i, j);
        }
    }
}

void ofApp::resolveContact(size_t ia, size_t ib) {
    {
        const Body& a = bodies[ia];
        const Body& b = bodies[ib];
        if (!touching(a, b)) return;
    }
    const bool playerPair = bodies[ia].isPlayer || bodies[ib].isPlayer;
    const bool starPair = bodies[ia].team == kTeamStar || bodies[ib].team == kTeamStar;
    const bool planetPair = bodies[ia].team == kTeamPlanet || bodies[ib].team == kTeamPlanet;

    if (!starPair && !planetPair) {
        fight(*this, ia, ib);
        if (bodies[ib].companion && bodies[ia].isPlayer) meetCompanion(*this, ia, ib);
    }
    if ((playerPair || planetPair) && bodies[ia].team == kTeamPlanet && bodies[ib].isPlayer &&
        !bodies[ia].explored) {
        visitPlanet(*this, ia);
    }
    if ((playerPair || starPair) && bodies[ia].team == kTeamStar && bodies[ib].isPlayer &&
        !bodies[ia].explored) {
        enterStar(*this, ia);
    }
}
