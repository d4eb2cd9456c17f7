// A colour of four 8-bit channels, as the game stores and draws it.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue, int alpha = 255)
        : r(static_cast<uint8_t>(red)),
          g(static_cast<uint8_t>(green)),
          b(static_cast<uint8_t>(blue)),
          a(static_cast<uint8_t>(alpha)) {}

    friend constexpr bool operator==(const Color&, const Color&) = default;
};
