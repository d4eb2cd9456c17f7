// The bytes of a Body's fields and their FNV-1a hash: floats by their bit
// pattern, so two worlds hash alike only when every field is bit for bit equal.
#include "summary/body_fields.h"

#include <cstring>

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Copies the value's memory as it lies, in the machine's own byte order. It suits only types
// without padding, whose stray bytes would make equal values differ; that is why Vec3 and Color go
// in member by member. 0.0f and -0.0f compare equal but give different bytes.
template <typename T>
void appendRaw(std::string& out, const T& value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

void appendValue(std::string& out, int32_t v) { appendRaw(out, v); }
void appendValue(std::string& out, float v) { appendRaw(out, v); }
void appendValue(std::string& out, bool v) { out.push_back(v ? '\1' : '\0'); }
void appendValue(std::string& out, const Vec3& v) {
    appendRaw(out, v.x);
    appendRaw(out, v.y);
    appendRaw(out, v.z);
}
void appendValue(std::string& out, const Color& c) {
    out.push_back(static_cast<char>(c.r));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.a));
}
// The length first, so that "ab" + "c" and "a" + "bc" differ.
void appendValue(std::string& out, const std::string& s) {
    appendRaw(out, static_cast<uint64_t>(s.size()));
    out.append(s);
}
void appendValue(std::string& out, const NameGenerator& g) {
    appendValue(out, g.lastRoll);
    appendValue(out, g.buffer);
}

// Goes on from the hash passed in, so calls can be chained. The bytes must be read as unsigned: a
// signed 0x80 would widen with its upper bits set and change the whole hash. The multiplication
// wraps modulo 2^64.
uint64_t fnv1a(uint64_t hash, const std::string& bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return hash;
}

// Field names are not hashed, but their order counts: moving a visit in forEachBodyField changes
// every hash.
uint64_t foldBody(uint64_t hash, const Body& body) {
    forEachBodyField(body, [&hash](const char*, const auto& value) {
        std::string bytes;
        appendValue(bytes, value);
        hash = fnv1a(hash, bytes);
    });
    return hash;
}

}  // namespace

std::vector<BodyFieldBytes> bodyFieldBytes(const Body& body) {
    std::vector<BodyFieldBytes> fields;
    forEachBodyField(body, [&fields](const char* name, const auto& value) {
        BodyFieldBytes field{name, {}};
        appendValue(field.bytes, value);
        fields.push_back(std::move(field));
    });
    return fields;
}

uint64_t hashBody(const Body& body) { return foldBody(kFnvOffset, body); }

// No count goes in: an empty list gives the bare offset, and a list of one Body the same hash as
// hashBody.
uint64_t hashBodies(const std::vector<Body>& bodies) {
    uint64_t hash = kFnvOffset;
    for (const Body& body : bodies) hash = foldBody(hash, body);
    return hash;
}
