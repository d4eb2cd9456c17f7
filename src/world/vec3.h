// Three floats: positions, velocities and offsets in window pixels.
#pragma once

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};
