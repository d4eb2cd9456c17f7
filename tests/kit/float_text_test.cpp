// floatText must spell every float exactly as this machine's std::to_chars
// does, since the browser build's library has no to_chars for floats and
// both builds must print the same summaries.
#include "kit/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string standardText(float v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(text, end);
}

float fromBits(uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Compares a set of floats, reporting the first few that differ.
void expectAllAsToChars(const std::vector<float>& values) {
    int differing = 0;
    for (const float v : values) {
        const std::string ours = kit::floatText(v), standard = standardText(v);
        if (ours == standard) continue;
        if (++differing <= 5)
            ADD_FAILURE() << "floatText gives \"" << ours << "\", to_chars \"" << standard << "\"";
    }
    EXPECT_EQ(differing, 0) << "of " << values.size();
}

}  // namespace

TEST(FloatText, SpellsFloatsFromAllOverTheRangeAsToChars) {
    // Bit patterns a prime apart cover every exponent, both signs, the
    // subnormals, the infinities and NaNs, with mantissas of every kind.
    constexpr uint64_t kStride = 16411;
    std::vector<float> values;
    for (uint64_t bits = 0; bits <= UINT32_MAX; bits += kStride)
        values.push_back(fromBits(static_cast<uint32_t>(bits)));
    expectAllAsToChars(values);
}

TEST(FloatText, SpellsTheHardCasesAsToChars) {
    std::vector<float> values;
    const auto withNeighbours = [&values](float v) {
        for (const float x : {v, std::nextafter(v, 0.0f), std::nextafter(v, INFINITY)}) {
            values.push_back(x);
            values.push_back(-x);
        }
    };
    // Powers of two, where the float below is nearer than the one above.
    for (int e = -149; e <= 127; ++e) withNeighbours(std::ldexp(1.0f, e));
    // Powers of ten, where fixed and scientific spellings trade places.
    for (int e = -45; e <= 38; ++e) withNeighbours(std::strtof(("1e" + std::to_string(e)).c_str(), nullptr));
    // Whole numbers past 2^24, whose shortest digits are not all of them.
    for (uint32_t bits = 0x4b7ff000u; bits <= 0x4b801000u; ++bits) values.push_back(fromBits(bits));
    for (const uint32_t middle : {0x4c065c0cu /* 35221552 */, 0x4cbebc20u /* 1e8 */, 0x4e6e6b28u /* 1e9 */})
        for (uint32_t bits = middle - 2000; bits <= middle + 2000; ++bits) values.push_back(fromBits(bits));
    // Floats with a short decimal exactly halfway to a neighbour, which
    // reads back as the one of the two with the even mantissa (3e10 lies
    // halfway between 29999998976 and 30000001024 and reads as the second).
    for (int digits = 1; digits < 100000; ++digits) {
        for (int power = -2; power <= 7; ++power) {
            const double x = power < 0 ? digits / std::pow(10.0, -power) : digits * std::pow(10.0, power);
            const float nearest = static_cast<float>(x);
            const float below =
                static_cast<double>(nearest) <= x ? nearest : std::nextafter(nearest, -INFINITY);
            const float above = std::nextafter(below, INFINITY);
            if ((static_cast<double>(below) + static_cast<double>(above)) / 2 != x) continue;
            values.push_back(below);
            values.push_back(above);
        }
    }
    // Subnormals at both ends, and the normals just above them.
    for (uint32_t bits = 1; bits <= 3000; ++bits) values.push_back(fromBits(bits));
    for (uint32_t bits = 0x7fffffu - 3000; bits <= 0x800000u + 3000; ++bits) values.push_back(fromBits(bits));
    // The largest floats, and small whole numbers and fractions the game shows.
    for (uint32_t bits = 0x7f7fffffu - 3000; bits <= 0x7f7fffffu; ++bits) values.push_back(fromBits(bits));
    for (int n = -20000; n <= 20000; ++n) {
        values.push_back(static_cast<float>(n));
        values.push_back(static_cast<float>(n) / 100.0f);
        values.push_back(static_cast<float>(n) * 0.1f);
    }
    expectAllAsToChars(values);
}

TEST(FloatText, WritesWhatToCharsWrites) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {-1.5f, "-1.5"},
        {100.0f, "100"},
        {10000.0f, "10000"},
        {100000.0f, "1e+05"},
        {123400000.0f, "123400000"},
        {1234000000.0f, "1.234e+09"},
        {35221552.0f, "35221552"},
        {29999998976.0f, "29999998976"},
        {30000001024.0f, "3e+10"},
        {16777216.0f, "16777216"},
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {0.0001234f, "0.0001234"},
        {0.00001234f, "1.234e-05"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-std::numeric_limits<float>::denorm_min(), "-1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::floatText(c.value), c.text);
        EXPECT_EQ(standardText(c.value), c.text);
    }
}
