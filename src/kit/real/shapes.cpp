// The kit's shapes on the real backend: drawing state, circles, lines, boxes,
// spheres, the background and the circular gradient, each turned into
// triangles in window pixels. Lines are widened on screen the way OpenGL
// widens its own lines (across their major axis), so they batch with the rest.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/kit.h"
#include "kit/real/renderer.h"

namespace kit {
namespace {

using real::ScreenPoint;
using real::Vertex;

constexpr int kCircleSides = 20;
constexpr int kGradientSides = 64;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

Vertex vertex(ScreenPoint p, Color c) { return {p.x, p.y, 0, 0, c.r, c.g, c.b, c.a}; }

// The quad of a line of the given width, as OpenGL draws wide lines: offset
// across the major axis, so an x-major line covers width pixels per column.
std::array<ScreenPoint, 4> lineQuad(ScreenPoint a, ScreenPoint b, float width) {
    const float half = std::max(width, 1.0f) * 0.5f;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    float ox = 0, oy = 0;
    if (std::fabs(dx) >= std::fabs(dy)) {
        oy = half;
    } else {
        ox = half;
    }
    return {{{a.x - ox, a.y - oy, true},
             {b.x - ox, b.y - oy, true},
             {b.x + ox, b.y + oy, true},
             {a.x + ox, a.y + oy, true}}};
}

bool degenerate(ScreenPoint a, ScreenPoint b) { return a.x == b.x && a.y == b.y; }

// Writes the segments (pairs of points) as line quads in the current colour
// and line width; segments with an end behind the camera are left out.
void emitSegments(const std::vector<std::pair<ScreenPoint, ScreenPoint>>& segments) {
    const auto& st = real::drawState();
    int drawn = 0;
    for (const auto& [a, b] : segments) {
        if (a.visible && b.visible && !degenerate(a, b)) ++drawn;
    }
    if (drawn > 0) {
        Vertex* out = real::appendVertices(drawn * 6);
        for (const auto& [a, b] : segments) {
            if (!a.visible || !b.visible || degenerate(a, b)) continue;
            const auto q = lineQuad(a, b, st.lineWidth);
            for (int i : {0, 1, 2, 0, 2, 3}) *out++ = vertex(q[static_cast<size_t>(i)], st.color);
        }
    }
    real::primitiveDone();
}

// Writes triangles (point triples) in the colour; a triangle with a corner
// behind the camera is left out.
void emitTriangles(const std::vector<ScreenPoint>& corners, Color color) {
    int drawn = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        if (corners[i].visible && corners[i + 1].visible && corners[i + 2].visible) ++drawn;
    }
    if (drawn > 0) {
        Vertex* out = real::appendVertices(drawn * 3);
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            if (!corners[i].visible || !corners[i + 1].visible || !corners[i + 2].visible) continue;
            for (size_t k = 0; k < 3; ++k) *out++ = vertex(corners[i + k], color);
        }
    }
    real::primitiveDone();
}

// Scratch lists reused from call to call: drawing happens hundreds of times a
// frame and should not allocate.
std::vector<ScreenPoint>& trianglesScratch() {
    static std::vector<ScreenPoint> v;
    v.clear();
    return v;
}
std::vector<std::pair<ScreenPoint, ScreenPoint>>& segmentsScratch() {
    static std::vector<std::pair<ScreenPoint, ScreenPoint>> v;
    v.clear();
    return v;
}

}  // namespace

// ---- drawing state ----
void setColor(int r, int g, int b, int a) { real::drawState().color = Color(r, g, b, a); }
void setColor(Color c) { real::drawState().color = c; }
void setColor(Color c, int alpha) { real::drawState().color = Color(c.r, c.g, c.b, alpha); }
void fill() { real::drawState().filled = true; }
void noFill() { real::drawState().filled = false; }
void setLineWidth(float width) { real::drawState().lineWidth = width; }
void setSphereResolution(int resolution) { real::drawState().sphereResolution = resolution; }

// ---- shapes ----
void drawCircle(float x, float y, float z, float radius) {
    std::array<ScreenPoint, kCircleSides> rim;
    for (int i = 0; i < kCircleSides; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / kCircleSides;
        rim[static_cast<size_t>(i)] =
            real::project(x + radius * std::cos(angle), y + radius * std::sin(angle), z);
    }
    if (real::drawState().filled) {
        auto& tris = trianglesScratch();
        const ScreenPoint centre = real::project(x, y, z);
        for (int i = 0; i < kCircleSides; ++i) {
            tris.push_back(centre);
            tris.push_back(rim[static_cast<size_t>(i)]);
            tris.push_back(rim[static_cast<size_t>((i + 1) % kCircleSides)]);
        }
        emitTriangles(tris, real::drawState().color);
    } else {
        auto& segs = segmentsScratch();
        for (int i = 0; i < kCircleSides; ++i) {
            segs.emplace_back(rim[static_cast<size_t>(i)], rim[static_cast<size_t>((i + 1) % kCircleSides)]);
        }
        emitSegments(segs);
    }
}
void drawCircle(float x, float y, float radius) { drawCircle(x, y, 0, radius); }

void drawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    auto& segs = segmentsScratch();
    segs.emplace_back(real::project(x1, y1, z1), real::project(x2, y2, z2));
    emitSegments(segs);
}
void drawLine(float x1, float y1, float x2, float y2) { drawLine(x1, y1, 0, x2, y2, 0); }

void drawBox(float x, float y, float z, float width, float height, float depth) {
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    std::array<ScreenPoint, 8> c;
    for (int i = 0; i < 8; ++i) {
        c[static_cast<size_t>(i)] =
            real::project(x + ((i & 1) ? 0.5f : -0.5f) * width, y + ((i & 2) ? 0.5f : -0.5f) * height,
                          z + ((i & 4) ? 0.5f : -0.5f) * depth);
    }
    if (real::drawState().filled) {
        static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        auto& tris = trianglesScratch();
        for (const auto& f : kFaces) {
            for (int k : {0, 1, 2, 0, 2, 3}) tris.push_back(c[static_cast<size_t>(f[k])]);
        }
        emitTriangles(tris, real::drawState().color);
    } else {
        static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        auto& segs = segmentsScratch();
        for (const auto& e : kEdges)
            segs.emplace_back(c[static_cast<size_t>(e[0])], c[static_cast<size_t>(e[1])]);
        emitSegments(segs);
    }
}
void drawBox(float x, float y, float z, float size) { drawBox(x, y, z, size, size, size); }

void drawSphere(float x, float y, float z, float radius) {
    // A globe with its poles up and down: resolution bands from pole to pole,
    // twice as many around.
    const int rings = std::clamp(real::drawState().sphereResolution, 2, 64);
    const int segments = rings * 2;
    static std::vector<ScreenPoint> grid;
    grid.assign(static_cast<size_t>((rings + 1) * segments), {});
    auto at = [&](int ring, int seg) -> ScreenPoint& {
        return grid[static_cast<size_t>(ring * segments + (seg % segments))];
    };
    for (int ring = 0; ring <= rings; ++ring) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        for (int seg = 0; seg < segments; ++seg) {
            const float phi = kTwoPi * static_cast<float>(seg) / static_cast<float>(segments);
            at(ring, seg) =
                real::project(x + radius * std::sin(theta) * std::cos(phi), y - radius * std::cos(theta),
                              z + radius * std::sin(theta) * std::sin(phi));
        }
    }
    if (real::drawState().filled) {
        auto& tris = trianglesScratch();
        for (int ring = 0; ring < rings; ++ring) {
            for (int seg = 0; seg < segments; ++seg) {
                const ScreenPoint a = at(ring, seg), b = at(ring, seg + 1);
                const ScreenPoint c = at(ring + 1, seg + 1), d = at(ring + 1, seg);
                if (ring > 0) tris.insert(tris.end(), {a, b, c});
                if (ring < rings - 1) tris.insert(tris.end(), {a, c, d});
            }
        }
        emitTriangles(tris, real::drawState().color);
    } else {
        auto& segs = segmentsScratch();
        for (int ring = 1; ring < rings; ++ring) {  // parallels
            for (int seg = 0; seg < segments; ++seg) segs.emplace_back(at(ring, seg), at(ring, seg + 1));
        }
        for (int seg = 0; seg < segments; ++seg) {  // meridians
            for (int ring = 0; ring < rings; ++ring) segs.emplace_back(at(ring, seg), at(ring + 1, seg));
        }
        emitSegments(segs);
    }
}

// ---- background and gradient ----
void clear(int r, int g, int b, int a) { real::clearTo(Color(r, g, b, a)); }

void background(int r, int g, int b, int a, bool clearNow) {
    real::drawState().background = Color(r, g, b, a);
    if (clearNow) clear(r, g, b, a);
}

void drawCircularGradient(Color inner, Color outer) {
    const float w = static_cast<float>(windowWidth());
    const float h = static_cast<float>(windowHeight());
    const ScreenPoint centre = real::project(w * 0.5f, h * 0.5f, 0);
    // The rim's polygon lies around the circle through the corners, so the
    // corners are covered too.
    const float radius =
        std::hypot(w * 0.5f, h * 0.5f) / std::cos(std::numbers::pi_v<float> / kGradientSides);
    Vertex* out = real::appendVertices(kGradientSides * 3);
    for (int i = 0; i < kGradientSides; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / kGradientSides;
        const float a1 = kTwoPi * static_cast<float>(i + 1) / kGradientSides;
        *out++ = vertex(centre, inner);
        *out++ = vertex({centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0), true}, outer);
        *out++ = vertex({centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1), true}, outer);
    }
    real::primitiveDone();
    // The whole window in one layer: its own untextured run, so text drawn
    // later does not make every pixel of it fetch a texel.
    real::flush();
}

}  // namespace kit
