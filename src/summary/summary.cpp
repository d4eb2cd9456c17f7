// Building the runner's JSON. Floats are written by their shortest text that
// reads back as the same float, so 0.1f shows as 0.1.
#include "summary/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "game/globals.h"
#include "kit/float_text.h"
#include "kit/headless.h"
#include "summary/body_fields.h"

namespace {

// JSON has no NaN or infinity, so these become null. Going through the text matters: 0.1f widened
// straight to double would print as 0.10000000149011612, while its short text "0.1" read back as a
// double prints as 0.1.
SimJson number(float v) {
    if (!std::isfinite(v)) return nullptr;
    return std::strtod(kit::floatText(v).c_str(), nullptr);
}

SimJson value(int32_t v) { return v; }
SimJson value(float v) { return number(v); }
SimJson value(bool v) { return v; }
SimJson value(const std::string& v) { return v; }
SimJson value(const Vec3& v) { return SimJson::array({number(v.x), number(v.y), number(v.z)}); }
SimJson value(const Color& c) { return SimJson::array({c.r, c.g, c.b, c.a}); }
SimJson value(const NameGenerator& g) { return SimJson{{"lastRoll", g.lastRoll}, {"buffer", g.buffer}}; }

// A running FNV-1a. The plain overloads for strings and Color win over the template, which would
// otherwise hash a std::string's own memory, pointers included, instead of its characters.
class Fnv {
public:
    Fnv() = default;
    explicit Fnv(uint64_t from) : hash_(from) {}
    template <typename T>
    void add(const T& value) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (const unsigned char byte : raw) hash_ = (hash_ ^ byte) * 1099511628211ull;
    }
    void add(const std::string& text) {
        // Widened to 64 bits so that the hash is the same where size_t has only 32, as in a 32-bit
        // browser build.
        add(static_cast<uint64_t>(text.size()));
        for (const char c : text) add(c);
    }
    void add(const Color& c) {
        for (const uint8_t channel : {c.r, c.g, c.b, c.a}) add(channel);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

// Sixteen digits with leading zeros, so 255 gives "00000000000000ff". As text the hash survives
// JSON readers that hold numbers as doubles, which are exact only up to 2^53.
std::string hexHash(uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(v));
    return text;
}

uint64_t hashDrawCalls(const std::vector<kit::headless::DrawCall>& calls) {
    Fnv fnv;
    for (const auto& c : calls) {
        fnv.add(static_cast<int>(c.kind));
        for (const float v :
             {c.x, c.y, c.z, c.x2, c.y2, c.z2, c.radius, c.width, c.height, c.depth, c.lineWidth})
            fnv.add(v);
        fnv.add(c.color);
        fnv.add(c.color2);
        fnv.add(c.filled);
        fnv.add(c.sphereResolution);
        fnv.add(c.text);
    }
    return fnv.value();
}

// Takes up the hash and the player numbers where the last call left them, so a record fed in
// pieces hashes as it would in one go.
void SoundRecordHash::add(const std::vector<kit::headless::SoundEvent>& events) {
    Fnv fnv(hash_);
    for (const auto& e : events) {
        // A player not found gets an index equal to the list's size, the very slot push_back then
        // fills: players A, B, A are hashed as 0, 1, 0.
        const auto player =
            static_cast<uint64_t>(std::find(players_.begin(), players_.end(), e.player) - players_.begin());
        if (player == players_.size()) players_.push_back(e.player);
        fnv.add(player);
        fnv.add(e.op);
        fnv.add(e.path);
        fnv.add(e.value);
    }
    hash_ = fnv.value();
}

// Each field's type picks its value() overload, so a new type in forEachBodyField needs one here
// and an appendValue in body_fields.cpp. The ordered JSON keeps the fields in visiting order.
SimJson bodyJson(const Body& body) {
    SimJson out = SimJson::object();
    forEachBodyField(body, [&out](const char* name, const auto& v) { out[name] = value(v); });
    return out;
}

SimJson simSummary(const ofApp& app, int64_t frame, bool withBodies) {
    SimJson s = SimJson::object();
    s["frame"] = frame;
    s["timeMs"] = kit::lastElapsedMillis();
    s["galaxySeed"] = galaxySeed;
    s["inGalaxy"] = inGalaxy;
    s["area"] = SimJson{{"seed", app.lastAreaSeed}, {"level", number(app.lastAreaLevel)}};
    s["pointer"] = SimJson::array({pointerX, pointerY});
    s["volumes"] = SimJson{{"main", number(mainVolume)}, {"drum", number(drumVolume)}};

    // Counted in a map first, so the teams come out in numeric order whatever the order of the
    // Bodies: 2 before 10, where sorting by text would put "10" first.
    std::map<int32_t, int64_t> byTeam;
    for (const Body& body : app.bodies) byTeam[body.team] += 1;
    SimJson teams = SimJson::object();
    for (const auto& [team, count] : byTeam) teams[std::to_string(team)] = count;
    s["bodyCount"] = app.bodies.size();
    s["bodiesByTeam"] = teams;

    // The craft is the first Body; with no Bodies the "craft" key is left out altogether.
    if (!app.bodies.empty()) {
        const Body& craft = app.bodies[0];
        s["craft"] =
            SimJson{{"size", craft.size}, {"maxSpeed", number(craft.maxSpeed)}, {"pos", value(craft.pos)}};
    }
    s["momentMeter"] = app.momentMeter;
    s["momentCountdown"] = app.momentCountdown;

    // Lists the indices of the set entries: false, true, true gives [1, 2], with exploredStarBits
    // 3 telling how many were looked at.
    SimJson explored = SimJson::array();
    for (size_t i = 0; i < app.exploredStars.size(); ++i) {
        if (app.exploredStars[i]) explored.push_back(i);
    }
    s["exploredStars"] = explored;
    s["exploredStarBits"] = app.exploredStars.size();
    s["messages"] = app.messages.posted;
    // Taken from the raw fields, not from the JSON, so it can tell apart values the listing shows
    // alike, such as a NaN and an infinity, both null there. It is written even when the Bodies
    // are not listed.
    s["bodiesHash"] = hexHash(hashBodies(app.bodies));

    if (withBodies) {
        SimJson list = SimJson::array();
        for (const Body& body : app.bodies) list.push_back(bodyJson(body));
        s["bodies"] = list;
    }
    return s;
}
