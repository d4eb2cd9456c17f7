// A mote of the backdrop: a small disc that drifts with a fraction of the
// camera shift, wraps at the window edges and streaks during a warp.
#pragma once

#include <cstdint>

#include "kit/color.h"
#include "world/vec3.h"

struct Mote {
    Vec3 pos{500, 500, 0};            // window pixels; z stays 0
    float depth = 1.0f;               // fraction of the camera shift followed (parallax)
    float radius = 3.0f;              // disc radius, pixels
    Color color{255, 255, 255, 255};  // disc colour; its alpha is not drawn
    int32_t alpha = 255;              // drawing opacity 0..255

    void scatter();
    void drift(float dx, float dy);

    // drawing/mote_drawing.cpp
    void draw() const;
    void drawWarp(int w) const;
};
