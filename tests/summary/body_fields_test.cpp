#include "summary/body_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {
// Stands in for any member when counting how many a record has.
struct AnyMember {
    template <typename T>
    operator T() const;  // never called: used in unevaluated checks only
};

// The number of members of an aggregate: the most initializers it accepts.
template <typename T, typename... Members>
constexpr size_t memberCount() {
    if constexpr (requires { T{Members{}..., AnyMember{}}; }) {
        return memberCount<T, Members..., AnyMember>();
    } else {
        return sizeof...(Members);
    }
}
}  // namespace

TEST(BodyFields, EveryMemberOfTheBodyIsVisitedOnceByName) {
    const Body body;
    std::set<std::string> names;
    size_t visits = 0;
    forEachBodyField(body, [&](const char* name, const auto&) {
        names.insert(name);
        ++visits;
    });
    // A member added to the Body must be added to the listing and the hash too.
    EXPECT_EQ(visits, memberCount<Body>());
    EXPECT_EQ(names.size(), visits);
}

TEST(BodyFields, BytesAreTheValuesOwnWithoutPadding) {
    Body body;
    body.pos = {1.5f, -2.0f, 0.0f};
    body.name = "Sol";
    body.dead = true;
    for (const BodyFieldBytes& field : bodyFieldBytes(body)) {
        const std::string name = field.name;
        if (name == "pos") {
            ASSERT_EQ(field.bytes.size(), 12u);
            float y;
            std::memcpy(&y, field.bytes.data() + 4, 4);
            EXPECT_EQ(y, -2.0f);
        } else if (name == "dead") {
            EXPECT_EQ(field.bytes, std::string(1, '\1'));
        } else if (name == "color") {
            EXPECT_EQ(field.bytes, std::string("\xff\x64\x64\xff", 4));
        } else if (name == "name") {
            EXPECT_EQ(field.bytes.size(), 8u + 3u);
            EXPECT_EQ(field.bytes.substr(8), "Sol");
        }
    }
    // Negative zero is another bit pattern: the hash tells it apart.
    Body negative = body;
    negative.vel.x = -0.0f;
    EXPECT_NE(hashBody(negative), hashBody(body));
}
