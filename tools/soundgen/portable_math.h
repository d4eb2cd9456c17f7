// The few transcendental functions the sound set needs, from additions,
// multiplications and divisions alone. The C library's sin, exp or tan may
// differ in their last bit from one library to the next; these do not, so the
// set has the same bytes wherever it is built (a desktop compiler or a
// WebAssembly one), as long as the compiler does not fuse operations
// (-ffp-contract=off).
#pragma once

#include <cstdint>
#include <cstring>

namespace soundgen {

// sin(2 pi turns): reduced to a quarter turn, then a Taylor series that is
// accurate to about 1e-11 there.
inline double sinTurns(double turns) {
    turns -= static_cast<double>(static_cast<int64_t>(turns));  // (-1, 1)
    if (turns < 0) turns += 1;                                  // [0, 1)
    // Fold onto [-1/4, 1/4]: sin is symmetric about the quarter turns.
    if (turns > 0.75)
        turns -= 1;
    else if (turns > 0.25)
        turns = 0.5 - turns;
    const double x = 6.283185307179586 * turns;
    const double x2 = x * x;
    double sum = 1.0 / 1307674368000.0;  // 1 / 15!
    sum = 1.0 / 6227020800.0 - x2 * sum;
    sum = 1.0 / 39916800.0 - x2 * sum;
    sum = 1.0 / 362880.0 - x2 * sum;
    sum = 1.0 / 5040.0 - x2 * sum;
    sum = 1.0 / 120.0 - x2 * sum;
    sum = 1.0 / 6.0 - x2 * sum;
    return x * (1 - x2 * sum);
}

inline double cosTurns(double turns) { return sinTurns(turns + 0.25); }

inline double tanTurns(double turns) { return sinTurns(turns) / cosTurns(turns); }

// 2^x: the whole part goes straight into the exponent bits, the fraction
// through the Taylor series of e^(f ln 2), f in [0, 1), good to about 1e-11.
inline double exp2Of(double x) {
    if (x < -1020) return 0;
    if (x > 1020) x = 1020;
    auto whole = static_cast<int64_t>(x);
    if (static_cast<double>(whole) > x) --whole;  // floor
    const double y = (x - static_cast<double>(whole)) * 0.6931471805599453;
    double series = 1.0 / 479001600;  // 1/12!
    series = series * y + 1.0 / 39916800;
    series = series * y + 1.0 / 3628800;
    series = series * y + 1.0 / 362880;
    series = series * y + 1.0 / 40320;
    series = series * y + 1.0 / 5040;
    series = series * y + 1.0 / 720;
    series = series * y + 1.0 / 120;
    series = series * y + 1.0 / 24;
    series = series * y + 1.0 / 6;
    series = series * y + 0.5;
    series = series * y + 1;
    series = series * y + 1;
    const uint64_t bits = static_cast<uint64_t>(whole + 1023) << 52;
    double scale = 0;
    std::memcpy(&scale, &bits, sizeof scale);
    return series * scale;
}

// log2(x) for x > 0: the exponent bits, then 2 atanh(z) / ln 2 with the
// mantissa folded into [sqrt(1/2), sqrt(2)) so that |z| < 0.172.
inline double log2Of(double x) {
    if (!(x > 0)) return -1100;
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    auto exponent = static_cast<int64_t>((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;  // mantissa in [1, 2)
    double m = 0;
    std::memcpy(&m, &bits, sizeof m);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++exponent;
    }
    const double z = (m - 1) / (m + 1), z2 = z * z;
    double series = 1.0 / 15;
    series = series * z2 + 1.0 / 13;
    series = series * z2 + 1.0 / 11;
    series = series * z2 + 1.0 / 9;
    series = series * z2 + 1.0 / 7;
    series = series * z2 + 1.0 / 5;
    series = series * z2 + 1.0 / 3;
    series = series * z2 + 1;
    return static_cast<double>(exponent) + 2 * z * series * 1.4426950408889634;
}

inline double expOf(double x) { return exp2Of(x * 1.4426950408889634); }

inline double tanhOf(double x) {
    if (x > 20) return 1;
    if (x < -20) return -1;
    const double e = expOf(2 * x);
    return (e - 1) / (e + 1);
}

// 10^(decibels / 20): a level in decibels as a gain.
inline double gainOfDb(double decibels) { return exp2Of(decibels * 0.1660964047443681); }

}  // namespace soundgen
