// Shortest float text by exact decimal arithmetic. Every float is a whole
// number times a power of two, so it and the two ends of the interval of
// reals that read back as it have finite decimal expansions: at most 39
// digits before the point and 150 after. With all three written out exactly,
// the shortest digits are found by cutting the float's expansion after one
// digit, two, ... and trying the cut and the cut plus one in the last place.
// The standard library's own std::to_chars(float) does the same with faster
// arithmetic, but not every library the game is built with has it.
#include "kit/float_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kit {
namespace {

constexpr int kWhole = 40;      // digits before the point: 2^128 has 39
constexpr int kFraction = 150;  // digits after it: 2^-150 has 150
constexpr int kPlaces = kWhole + kFraction;

// An exact decimal, digit by digit: [i] is the digit of 10^(kWhole - 1 - i).
using Decimal = std::array<uint8_t, kPlaces>;

int power(int index) { return kWhole - 1 - index; }

// n * 2^e, exactly, for n < 2^27 and -150 <= e <= 104.
Decimal exactly(uint64_t n, int e) {
    Decimal d{};
    for (int i = kWhole - 1; n > 0; --i, n /= 10) d[i] = static_cast<uint8_t>(n % 10);
    while (e > 0) {
        const int step = std::min(e, 32);
        uint64_t carry = 0;
        for (int i = kPlaces - 1; i >= 0; --i) {
            const uint64_t t = (uint64_t{d[i]} << step) + carry;
            d[i] = static_cast<uint8_t>(t % 10);
            carry = t / 10;
        }
        e -= step;
    }
    while (e < 0) {
        const int step = std::min(-e, 32);
        const uint64_t mask = (uint64_t{1} << step) - 1;
        uint64_t rest = 0;
        for (int i = 0; i < kPlaces; ++i) {
            const uint64_t t = rest * 10 + d[i];
            d[i] = static_cast<uint8_t>(t >> step);
            rest = t & mask;
        }
        e += step;
    }
    return d;
}

int firstDigit(const Decimal& d) {
    return static_cast<int>(std::find_if(d.begin(), d.end(), [](uint8_t x) { return x != 0; }) - d.begin());
}

// The reals that read back as a float: halfway to each neighbour, the
// halfway points included when the float's mantissa is even (a tie is
// read as the even one).
struct Interval {
    Decimal low, high;
    bool closed = false;
    bool holds(const Decimal& x) const { return closed ? low <= x && x <= high : low < x && x < high; }
};

Decimal cutAfter(Decimal d, int last) {
    std::fill(d.begin() + last + 1, d.end(), uint8_t{0});
    return d;
}

Decimal plusOneAt(Decimal d, int place) {
    while (d[place] == 9) d[place--] = 0;
    ++d[place];
    return d;
}

// Whether v is nearer the cut plus one in its last place than the cut: what
// follows the cut is above one half there, or exactly a half and the cut's
// last digit odd (the even one is taken on a tie).
bool nearerAbove(const Decimal& v, int last) {
    if (last + 1 >= kPlaces) return false;
    const auto rest = v.begin() + last + 2;
    const bool more = std::any_of(rest, v.end(), [](uint8_t x) { return x != 0; });
    const uint8_t next = v[last + 1];
    if (next != 5) return next > 5;
    return more || v[last] % 2 == 1;
}

// Significant digits, without trailing zeros, and the power of ten of the first.
struct Digits {
    std::string text;
    int exponent = 0;
};

Digits digitsOf(const Decimal& d) {
    const int first = firstDigit(d);
    int last = kPlaces - 1;
    while (last > first && d[last] == 0) --last;
    Digits digits;
    for (int i = first; i <= last; ++i) digits.text += static_cast<char>('0' + d[i]);
    digits.exponent = power(first);
    return digits;
}

Digits shortestDigits(const Decimal& v, const Interval& reads) {
    for (int last = firstDigit(v); last < kPlaces; ++last) {
        const Decimal below = cutAfter(v, last);
        const Decimal above = plusOneAt(below, last);
        const bool belowReads = reads.holds(below);
        const bool aboveReads = reads.holds(above);
        if (!belowReads && !aboveReads) continue;
        return digitsOf(aboveReads && (!belowReads || nearerAbove(v, last)) ? above : below);
    }
    return digitsOf(v);  // not reached: v itself reads back as v
}

std::string twoDigitsAtLeast(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string scientific(const Digits& d) {
    std::string text = d.text.substr(0, 1);
    if (d.text.size() > 1) text += "." + d.text.substr(1);
    return text + (d.exponent < 0 ? "e-" : "e+") + twoDigitsAtLeast(std::abs(d.exponent));
}

// A whole number is written with all its digits, as printf's %.0f would:
// the shortest digits of 35221552 are 3522155e1, but it shows as itself.
std::string fixed(const Digits& d, const Decimal& v) {
    const int count = static_cast<int>(d.text.size());
    if (d.exponent >= count - 1) {
        std::string whole;
        for (int i = firstDigit(v); i < kWhole; ++i) whole += static_cast<char>('0' + v[i]);
        return whole;
    }
    if (d.exponent >= 0) return d.text.substr(0, d.exponent + 1) + "." + d.text.substr(d.exponent + 1);
    return "0." + std::string(-d.exponent - 1, '0') + d.text;
}

size_t fixedLength(const Digits& d) {
    const int count = static_cast<int>(d.text.size());
    if (d.exponent >= count - 1) return d.exponent + 1;  // a whole number
    if (d.exponent >= 0) return count + 1;               // a point among the digits
    return count + 1 - d.exponent;                       // "0.", zeros, the digits
}

size_t scientificLength(const Digits& d) {
    return d.text.size() + (d.text.size() > 1 ? 1 : 0) + 2 + (std::abs(d.exponent) >= 100 ? 3 : 2);
}

}  // namespace

std::string floatText(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const std::string sign = bits >> 31 ? "-" : "";
    if (std::isnan(v)) return sign + "nan";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";

    // v = m * 2^e.
    const uint32_t field = bits & 0x7fffffu;
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
    const uint64_t m = biased == 0 ? field : field | 0x800000u;
    const int e = biased == 0 ? -149 : biased - 150;
    const Decimal value = exactly(m, e);
    Interval reads;
    reads.closed = m % 2 == 0;
    reads.high = exactly(2 * m + 1, e - 1);
    // Just above a power of two the float below is half as far away.
    const bool nearerBelow = field == 0 && biased > 1;
    reads.low = nearerBelow ? exactly(4 * m - 1, e - 2) : exactly(2 * m - 1, e - 1);

    const Digits digits = shortestDigits(value, reads);
    return sign +
           (fixedLength(digits) <= scientificLength(digits) ? fixed(digits, value) : scientific(digits));
}

}  // namespace kit
