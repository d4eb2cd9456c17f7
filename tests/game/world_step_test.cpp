// The linear world step against the rule's own quadratic loop: by hand on
// small worlds, and over long stretches of real play, Body by Body and field
// by field, tick by tick.
#include "game/world_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "game/globals.h"
#include "game/ofApp.h"
#include "kit/headless.h"
#include "summary/body_fields.h"
#include "support/quadratic_world_step.h"
#include "support/started_game.h"
#include "support/world_app.h"

namespace {

using BodyPass = void (*)(std::vector<Body>&, Vec3, Shift2);

// Names every field that differs between two Body lists; empty when they are bit for bit the same.
std::string differences(const std::vector<Body>& want, const std::vector<Body>& got) {
    std::ostringstream out;
    if (want.size() != got.size()) out << "body count " << want.size() << " vs " << got.size() << "; ";
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        const auto a = bodyFieldBytes(want[i]);
        const auto b = bodyFieldBytes(got[i]);
        for (size_t f = 0; f < a.size(); ++f) {
            if (a[f].bytes != b[f].bytes) out << "Body " << i << " " << a[f].name << "; ";
        }
    }
    return out.str();
}

Body seeker(Vec3 pos, float maxSpeed) {
    Body body = testCreature(pos, kTeamPlayer);
    body.moveMode = kMoveSeek;
    body.maxSpeed = maxSpeed;
    return body;
}

Body follower(Vec3 pos, Vec3 offset, int32_t team) {
    Body body = testCreature(pos, team);
    body.moveMode = kMoveFollow;
    body.followOffset = offset;
    body.maxSpeed = 3;
    return body;
}

// A little world with every move mode, dead and dying Bodies and a creature
// that picks a random speed on its first move.
std::vector<Body> mixedWorld() {
    std::vector<Body> bodies;
    Body craft = testCraft();
    craft.vel = {2, -1, 0};
    bodies.push_back(craft);
    bodies.push_back(seeker({100, 700, 0}, 4));
    bodies.push_back(follower({900, 100, 0}, {30, -20, 0}, kTeamPlayer));
    bodies.push_back(follower({515, 380, 0}, {0, 0, 0}, 14));
    Body drifter = testCreature({300, 300, 0});
    drifter.vel = {1.5f, 0.25f, 0};
    bodies.push_back(drifter);
    Body bouncer = testCreature({400, 200, 0});
    bouncer.moveMode = kMoveBounce;
    bouncer.vel = {-2, 3, 0};
    bodies.push_back(bouncer);
    Body starter = testCreature({600, 600, 0});
    starter.maxSpeed = 0;  // draws a speed limit and a velocity when it first moves
    bodies.push_back(starter);
    Body dying = seeker({50, 50, 0}, 2);
    dying.dead = true;
    bodies.push_back(dying);
    bodies.push_back(seeker({512, 384, 0}, 4));                           // on the pointer: steered to rest
    bodies.push_back(follower({-3000, 200, 0}, {0, 0, 0}, kTeamPlayer));  // the last one, following
    return bodies;
}

}  // namespace

TEST(WorldStep, LinearPassMatchesTheQuadraticLoopOnSmallWorlds) {
    kit::headless::reset(1024, 768);
    const Vec3 seek{700, 250, 0};
    const Shift2 shift{-2.5f, 1.25f};
    std::vector<Body> world = mixedWorld();
    for (size_t count = 1; count <= world.size(); ++count) {
        std::vector<Body> linear(world.begin(), world.begin() + static_cast<std::ptrdiff_t>(count));
        std::vector<Body> quadratic = linear;
        for (int tick = 0; tick < 30; ++tick) {
            // Both from the same point of the random sequence, for the creature that draws its speed.
            kit::srand(500 + static_cast<unsigned>(tick));
            const uint64_t start = kit::randomDrawCount();
            quadraticSteerShiftAndMove(quadratic, seek, shift);
            const uint64_t quadraticDraws = kit::randomDrawCount() - start;
            const int nextQuadratic = kit::rand();
            kit::srand(500 + static_cast<unsigned>(tick));
            const uint64_t linearStart = kit::randomDrawCount();
            steerShiftAndMove(linear, seek, shift);
            EXPECT_EQ(kit::randomDrawCount() - linearStart, quadraticDraws);
            EXPECT_EQ(kit::rand(), nextQuadratic);
            const std::string diff = differences(quadratic, linear);
            ASSERT_TRUE(diff.empty()) << count << " Bodies, tick " << tick << ": " << diff;
        }
    }
}

TEST(WorldStep, TheLastBodyKeepsTheVelocityItsMoveLeftIt) {
    kit::headless::reset(1024, 768);
    std::vector<Body> bodies;
    bodies.push_back(testCraft());
    bodies.push_back(seeker({100, 384, 0}, 4));
    bodies.push_back(seeker({100, 384, 0}, 4));
    bodies[1].friction = 0.5f;
    bodies[2].friction = 0.5f;
    steerShiftAndMove(bodies, Vec3{900, 384, 0}, Shift2{});
    // Both were steered at full speed toward the pointer and moved; only the
    // one before the last was steered again after its move.
    EXPECT_FLOAT_EQ(bodies[1].vel.x, 4.0f);
    EXPECT_FLOAT_EQ(bodies[2].vel.x, 2.0f);
    EXPECT_EQ(bodies[1].pos, bodies[2].pos);
}

TEST(WorldStep, FollowersSteerForTheCraftWhereItHasMoved) {
    kit::headless::reset(1024, 768);
    std::vector<Body> bodies;
    Body craft = testCraft();
    bodies.push_back(craft);
    bodies.push_back(follower({512, 300, 0}, {0, 0, 0}, 12));
    bodies.push_back(follower({512, 300, 0}, {0, 0, 0}, 12));
    steerShiftAndMove(bodies, Vec3{912, 384, 0}, Shift2{});
    // The craft moved 4 px right in its own move, before either follower moved.
    EXPECT_EQ(bodies[0].pos.x, 516.0f);
    const float dx = 516.0f - 512.0f;
    EXPECT_NEAR(bodies[2].pos.x - 512.0f, 3.0f * dx / std::sqrt(dx * dx + 84.0f * 84.0f), 1e-4f);
}

// ---- over real play ----

namespace {

struct Scenario {
    unsigned startSeed;
    int frames;
    bool gates;                             // the autopilot may fly into gates
    std::vector<std::pair<int, int>> keys;  // (frame, key) released before that frame
    std::vector<int> deaths;                // frames from which the craft is held dead until a restart
};

// Flies toward the nearest thing worth a visit: an unexplored star in the
// galaxy; in a star system its companions and planets for a while, then a sun.
void autopilot(ofApp& app, int framesInArea, bool gates) {
    const Body& craft = app.bodies[0];
    if (craft.size < 1) {
        app.mouseMoved(512, 384);  // a dead player lets go of the mouse
        return;
    }
    const Body* best = nullptr;
    float bestDistance = 0;
    for (size_t i = 1; i < app.bodies.size(); ++i) {
        const Body& b = app.bodies[i];
        bool wanted = false;
        if (inGalaxy) {
            wanted = b.team == kTeamStar && !b.explored && (gates || !b.gate);
        } else if (framesInArea < 600) {
            wanted = (b.companion && b.moveMode == kMoveDrift) || (b.team == kTeamPlanet && !b.explored);
        } else {
            wanted = b.sunMark;
        }
        if (!wanted) continue;
        const float d = std::hypot(b.pos.x - craft.pos.x, b.pos.y - craft.pos.y);
        if (best == nullptr || d < bestDistance) {
            best = &b;
            bestDistance = d;
        }
    }
    if (best == nullptr) return;
    const float dx = best->pos.x - craft.pos.x;
    const float dy = best->pos.y - craft.pos.y;
    const float scale = bestDistance > 0 ? 200.0f / bestDistance : 0.0f;
    app.mouseMoved(512 + static_cast<int>(dx * scale), 384 + static_cast<int>(dy * scale));
}

struct PlayRecord {
    std::vector<std::vector<uint64_t>> bodyHashes;  // per frame, per Body
    std::vector<uint64_t> sceneHashes;              // per frame: motes, offsets, draws, clocks
    int areaEntries = 0, restarts = 0, births = 0, removals = 0, deadSeen = 0, galaxyFrames = 0,
        systemFrames = 0;
};

// The rest of what the world step touches, and the draws made since the start.
uint64_t sceneHash(const ofApp& app, uint64_t drawsAtStart) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        uint64_t bits;
        static_assert(sizeof(bits) == sizeof(v));
        std::memcpy(&bits, &v, sizeof(v));
        h = (h ^ bits) * 1099511628211ull;
    };
    for (const Mote& m : app.motes) {
        mix(m.pos.x);
        mix(m.pos.y);
    }
    mix(app.galaxyOffset.x);
    mix(app.galaxyOffset.y);
    mix(static_cast<double>(kit::randomDrawCount() - drawsAtStart));
    mix(static_cast<double>(galaxySeed));
    mix(static_cast<double>(app.momentMeter));
    return h;
}

// Plays the scenario with the given Bodies pass; stops after `until` frames
// and leaves the Bodies in `last` when asked.
PlayRecord play(const Scenario& s, BodyPass pass, int until = -1, std::vector<Body>* last = nullptr) {
    PlayRecord record;
    const uint64_t drawsAtStart = kit::randomDrawCount();
    auto app = startGame(s.startSeed);
    kit::headless::setRecording(false);
    app->bodyPass = pass;
    const int frames = until < 0 ? s.frames : until;
    int32_t areaSeed = app->lastAreaSeed;
    float areaLevel = app->lastAreaLevel;
    int32_t seed = galaxySeed;
    int framesInArea = 0;
    bool holdDead = false;
    size_t count = app->bodies.size();
    for (int frame = 1; frame <= frames; ++frame) {
        autopilot(*app, framesInArea, s.gates);
        for (const auto& [at, key] : s.keys) {
            if (at == frame) app->keyReleased(key);
        }
        for (int at : s.deaths) {
            if (at == frame) holdDead = true;
        }
        // Kept dead until the game restarts, whatever it touches.
        if (holdDead) app->bodies[0].size = 0;
        kit::headless::runFrames(*app, 1, 1000.0 / 60.0);

        std::vector<uint64_t> hashes;
        for (const Body& body : app->bodies) {
            hashes.push_back(hashBody(body));
            record.deadSeen += body.dead ? 1 : 0;
        }
        record.bodyHashes.push_back(std::move(hashes));
        record.sceneHashes.push_back(sceneHash(*app, drawsAtStart));
        ++framesInArea;
        if (app->lastAreaSeed != areaSeed || app->lastAreaLevel != areaLevel) {
            ++record.areaEntries;
            framesInArea = 0;
        }
        if (galaxySeed != seed) {
            ++record.restarts;
            holdDead = false;
        }
        if (app->bodies.size() > count) record.births += static_cast<int>(app->bodies.size() - count);
        if (app->bodies.size() < count) record.removals += static_cast<int>(count - app->bodies.size());
        (inGalaxy ? record.galaxyFrames : record.systemFrames) += 1;
        areaSeed = app->lastAreaSeed;
        areaLevel = app->lastAreaLevel;
        seed = galaxySeed;
        count = app->bodies.size();
    }
    if (last != nullptr) *last = app->bodies;
    return record;
}

void expectSamePlay(const Scenario& s, PlayRecord& linearRecord) {
    linearRecord = play(s, nullptr);
    const PlayRecord reference = play(s, quadraticSteerShiftAndMove);
    ASSERT_EQ(reference.bodyHashes.size(), linearRecord.bodyHashes.size());
    for (size_t f = 0; f < reference.bodyHashes.size(); ++f) {
        if (reference.bodyHashes[f] == linearRecord.bodyHashes[f] &&
            reference.sceneHashes[f] == linearRecord.sceneHashes[f])
            continue;
        // Play both up to the first frame that differs and name the fields.
        std::vector<Body> want, got;
        play(s, quadraticSteerShiftAndMove, static_cast<int>(f + 1), &want);
        play(s, nullptr, static_cast<int>(f + 1), &got);
        FAIL() << "start seed " << s.startSeed << ": worlds part at frame " << f + 1 << ": "
               << differences(want, got)
               << (reference.sceneHashes[f] != linearRecord.sceneHashes[f]
                       ? "and the motes, offset or random draws"
                       : "");
    }
}

}  // namespace

TEST(WorldStep, LinearStepPlaysTheSameGameAsTheQuadraticLoop) {
    const Scenario scenarios[] = {
        {1, 2400, false, {{1500, 'k'}}, {1800}},
        {2, 2400, true, {{400, 'k'}, {2000, ' '}}, {1900}},
        {3, 2400, false, {{700, 'k'}}, {}},
        {4, 2000, true, {{900, 'k'}, {1200, ' '}}, {1000}},
    };
    PlayRecord total;
    for (const Scenario& s : scenarios) {
        PlayRecord record;
        expectSamePlay(s, record);
        if (HasFatalFailure()) return;
        total.areaEntries += record.areaEntries;
        total.restarts += record.restarts;
        total.births += record.births;
        total.removals += record.removals;
        total.deadSeen += record.deadSeen;
        total.galaxyFrames += record.galaxyFrames;
        total.systemFrames += record.systemFrames;
    }
    // The play must have gone through what the step has to get right.
    EXPECT_GE(total.areaEntries, 4) << "Area changes";
    EXPECT_GE(total.restarts, 3) << "restarts";
    EXPECT_GT(total.births, 100);
    EXPECT_GT(total.removals, 20);
    EXPECT_GT(total.deadSeen, 0);
    EXPECT_GT(total.galaxyFrames, 500);
    EXPECT_GT(total.systemFrames, 500);
    std::cout << "[ play ] Area entries " << total.areaEntries << ", restarts " << total.restarts
              << ", births " << total.births << ", removals " << total.removals << ", galaxy frames "
              << total.galaxyFrames << ", star-system frames " << total.systemFrames << "\n";
}
