// Building the runner's JSON. Floats are written by their shortest text that
// reads back as the same float, so 0.1f shows as 0.1.
#include "shell/sim_summary.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kit/headless.h"
#include "shell/globals.h"
#include "shell/sim_body_fields.h"

namespace {

// Turns the app's state into one JSON object: globals, counts, the craft, explored stars, messages
// and a hash of the bodies. simSummary gathers these and, when asked, adds the full list through
// bodyJson, where forEachBodyField hands over the fields and the value overload for each type
// converts them. Float fields and vectors pass through number, which turns NaN and infinities into
// null, since JSON cannot write them.
SimJson number(float v) {
    if (!std::isfinite(v)) return nullptr;
    char text[32];
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    const auto [end, ec] = std::to_chars(text, text + sizeof(text) - 1, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    return std::strtod(text, nullptr);
}

SimJson value(int32_t v) { return v; }
SimJson value(float v) { return number(v); }
SimJson value(bool v) { return v; }
SimJson value(const std::string& v) { return v; }
SimJson value(const Vec3& v) { return SimJson::array({number(v.x), number(v.y), number(v.z)}); }
SimJson value(const Color& c) { return SimJson::array({c.r, c.g, c.b, c.a}); }
SimJson value(const NameGenerator& g) { return SimJson{{"lastRoll", g.lastRoll}, {"buffer", g.buffer}}; }

std::string hex(uint64_t v) {
    char text[19];
    // Sixteen digits with leading zeros: 255 becomes 00000000000000ff. As text, all 64 bits
    // survive readers that hold numbers as doubles.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

SimJson bodyJson(const Body& body) {
    SimJson out = SimJson::object();
    forEachBodyField(body, [&out](const char* name, const auto& v) { out[name] = value(v); });
    return out;
}

SimJson simSummary(const ofApp& app, int64_t frame, bool withBodies) {
    SimJson s = SimJson::object();
    s["frame"] = frame;
    s["timeMs"] = kit::elapsedMillis();
    s["galaxySeed"] = galaxySeed;
    s["inGalaxy"] = inGalaxy;
    s["area"] = SimJson{{"seed", app.lastAreaSeed}, {"level", number(app.lastAreaLevel)}};
    s["pointer"] = SimJson::array({pointerX, pointerY});
    s["volumes"] = SimJson{{"main", number(mainVolume)}, {"drum", number(drumVolume)}};

    std::map<int32_t, int64_t> byTeam;
    // A team's count starts at 0 when first met, so a team without bodies has no entry.
    for (const Body& body : app.bodies) byTeam[body.team] += 1;
    SimJson teams = SimJson::object();
    for (const auto& [team, count] : byTeam) teams[std::to_string(team)] = count;
    s["bodyCount"] = app.bodies.size();
    s["bodiesByTeam"] = teams;

    // Without bodies the craft key is left out, not set to null.
    if (!app.bodies.empty()) {
        const Body& craft = app.bodies[0];
        s["craft"] =
            SimJson{{"size", craft.size}, {"maxSpeed", number(craft.maxSpeed)}, {"pos", value(craft.pos)}};
    }
    s["momentMeter"] = app.momentMeter;
    s["momentCountdown"] = app.momentCountdown;

    SimJson explored = SimJson::array();
    // Lists the indexes of the set entries: false, true, true gives [1, 2]. The size is written
    // apart, as the list cannot show unset entries at the end.
    for (size_t i = 0; i < app.exploredStars.size(); ++i) {
        if (app.exploredStars[i]) explored.push_back(i);
    }
    s["exploredStars"] = explored;
    s["exploredStarBits"] = app.exploredStars.size();
    s["messages"] = app.messages.posted;
    s["bodiesHash"] = hex(hashBodies(app.bodies));

    if (withBodies) {
        SimJson list = SimJson::array();
        for (const Body& body : app.bodies) list.push_back(bodyJson(body));
        s["bodies"] = list;
    }
    return s;
}
