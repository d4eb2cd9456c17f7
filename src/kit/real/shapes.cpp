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

using real::Index;
using real::ScreenPoint;
using real::Vertex;

constexpr int kCircleSides = 20;
constexpr int kGradientSides = 64;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Cosines and sines of the circle's corners, worked out once.
struct UnitCircle {
    std::array<float, kCircleSides> cos{}, sin{};
    UnitCircle() {
        for (int i = 0; i < kCircleSides; ++i) {
            const float angle = kTwoPi * static_cast<float>(i) / kCircleSides;
            cos[static_cast<size_t>(i)] = std::cos(angle);
            sin[static_cast<size_t>(i)] = std::sin(angle);
        }
    }
};
const UnitCircle& unitCircle() {
    static const UnitCircle circle;
    return circle;
}

Vertex vertex(ScreenPoint p, Color c) { return {p.x, p.y, 0, 0, c.r, c.g, c.b, c.a}; }
Vertex vertex(float x, float y, Color c) { return {x, y, 0, 0, c.r, c.g, c.b, c.a}; }

bool degenerate(ScreenPoint a, ScreenPoint b) { return a.x == b.x && a.y == b.y; }

// ---- triangles that colour no pixel ----
// A triangle with no pixel centre inside colours nothing, yet a software
// rasteriser sets it up and walks its blocks all the same; the rims of small
// circles and the motes are mostly such triangles. One is left out only when
// no pixel centre lies within a sixteenth of a pixel of it, more than any
// rasteriser moves a corner when it rounds it to its grid, so the picture
// stays exactly the same. Larger triangles are not searched: they are kept.
constexpr float kSampleMargin = 1.0f / 16.0f;
constexpr float kSearchedSpan = 8.0f;  // pixels across, at most, of a searched triangle
constexpr float kFarOff = 1e6f;        // pixels from the origin beyond which none is searched

bool coversAPixel(float ax, float ay, float bx, float by, float cx, float cy) {
    const float minX = std::min({ax, bx, cx}) - kSampleMargin;
    const float maxX = std::max({ax, bx, cx}) + kSampleMargin;
    const float minY = std::min({ay, by, cy}) - kSampleMargin;
    const float maxY = std::max({ay, by, cy}) + kSampleMargin;
    // Also true for corners that are not numbers, or too far off for whole pixel numbers.
    if (!(maxX - minX <= kSearchedSpan && maxY - minY <= kSearchedSpan)) return true;
    if (!(std::fabs(minX) < kFarOff && std::fabs(minY) < kFarOff)) return true;
    // Pixel centres sit half way between whole coordinates.
    const int x0 = static_cast<int>(std::ceil(minX - 0.5f));
    const int x1 = static_cast<int>(std::floor(maxX - 0.5f));
    const int y0 = static_cast<int>(std::ceil(minY - 0.5f));
    const int y1 = static_cast<int>(std::floor(maxY - 0.5f));
    if (x0 > x1 || y0 > y1) return false;
    const float twiceArea = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    // A sliver of no area in floats may gain some on the rasteriser's grid.
    if (twiceArea == 0) return true;
    const float side = twiceArea > 0 ? 1.0f : -1.0f;
    struct Edge {
        float x, y, dx, dy, length;
    };
    const Edge edges[3] = {{ax, ay, bx - ax, by - ay, std::hypot(bx - ax, by - ay)},
                           {bx, by, cx - bx, cy - by, std::hypot(cx - bx, cy - by)},
                           {cx, cy, ax - cx, ay - cy, std::hypot(ax - cx, ay - cy)}};
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            bool near = true;
            for (const Edge& e : edges) {
                // How far inside the edge's line the centre lies, times the edge's length.
                const float inward = side * (e.dx * (py - e.y) - e.dy * (px - e.x));
                if (inward < -kSampleMargin * e.length) {
                    near = false;
                    break;
                }
            }
            if (near) return true;
        }
    }
    return false;
}

// Writes the segments (pairs of points) in the current colour and line
// width, each as the quad OpenGL would draw for a wide line: offset across
// the major axis, so an x-major line covers width pixels per column.
// Segments with an end behind the camera are left out. Where a segment
// starts at the previous one's end, or ends at the start of its chain, along
// the same major axis, the two quads share those corners exactly, so they are
// sent once.
void emitSegments(const std::vector<std::pair<ScreenPoint, ScreenPoint>>& segments) {
    const auto& st = real::drawState();
    const Color c = st.color;
    // Widths are in the framebuffer's pixels, as OpenGL's own lines are: a
    // one-pixel line stays one pixel thin, and sharp, on a dense screen.
    const float half = std::max(st.lineWidth, 1.0f) * 0.5f / real::pixelDensity();
    const int count = static_cast<int>(segments.size());
    const real::Mesh mesh = real::appendMesh(count * 4, count * 6);
    Vertex* out = mesh.vertices;
    Index* idx = mesh.indices;
    Index next = mesh.base;  // index of the next vertex written
    const bool pixelGrid = real::onePixelPerUnit();
    // The corners (minus and plus side) at the end of the previous segment
    // and at the start of the chain it continues, with their major axes.
    struct End {
        ScreenPoint at;
        bool xMajor = false;
        Index minus = 0, plus = 0;
        bool valid = false;
    };
    End previous, chainStart;
    for (const auto& [a, b] : segments) {
        if (!a.visible || !b.visible || degenerate(a, b)) {
            previous.valid = false;
            continue;
        }
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const float ox = xMajor ? 0 : half;
        const float oy = xMajor ? half : 0;
        Index a0, a1, b0, b1;  // minus and plus corners at a and at b
        if (previous.valid && previous.xMajor == xMajor && degenerate(previous.at, a)) {
            a0 = previous.minus;
            a1 = previous.plus;
        } else {
            *out++ = vertex(a.x - ox, a.y - oy, c);
            *out++ = vertex(a.x + ox, a.y + oy, c);
            a0 = next++;
            a1 = next++;
            chainStart = {a, xMajor, a0, a1, true};
        }
        if (chainStart.valid && chainStart.xMajor == xMajor && degenerate(chainStart.at, b)) {
            b0 = chainStart.minus;
            b1 = chainStart.plus;
        } else {
            *out++ = vertex(b.x - ox, b.y - oy, c);
            *out++ = vertex(b.x + ox, b.y + oy, c);
            b0 = next++;
            b1 = next++;
        }
        // The quad a-, b-, b+, a+ as two triangles, each only if it has a pixel.
        const float ax0 = a.x - ox, ay0 = a.y - oy, ax1 = a.x + ox, ay1 = a.y + oy;
        const float bx0 = b.x - ox, by0 = b.y - oy, bx1 = b.x + ox, by1 = b.y + oy;
        if (!pixelGrid || coversAPixel(ax0, ay0, bx0, by0, bx1, by1)) {
            *idx++ = a0;
            *idx++ = b0;
            *idx++ = b1;
        }
        if (!pixelGrid || coversAPixel(ax0, ay0, bx1, by1, ax1, ay1)) {
            *idx++ = a0;
            *idx++ = b1;
            *idx++ = a1;
        }
        previous = {b, xMajor, b0, b1, true};
    }
    // Nothing with a pixel: no vertices either.
    const int written = static_cast<int>(out - mesh.vertices);
    const int indexed = static_cast<int>(idx - mesh.indices);
    real::returnUnused(count * 4 - (indexed == 0 ? 0 : written), count * 6 - indexed);
    real::primitiveDone();
}

// Writes the triangles (index triples into points) in the colour; a triangle
// with a corner behind the camera, or without a pixel, is left out.
void emitTriangles(const ScreenPoint* points, int pointCount, const uint16_t* triangles, int indexCount,
                   Color color) {
    const real::Mesh mesh = real::appendMesh(pointCount, indexCount);
    for (int i = 0; i < pointCount; ++i) mesh.vertices[i] = vertex(points[i], color);
    const bool pixelGrid = real::onePixelPerUnit();
    int written = 0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const uint16_t ia = triangles[i], ib = triangles[i + 1], ic = triangles[i + 2];
        const ScreenPoint &a = points[ia], &b = points[ib], &c = points[ic];
        if (!a.visible || !b.visible || !c.visible) continue;
        if (pixelGrid && !coversAPixel(a.x, a.y, b.x, b.y, c.x, c.y)) continue;
        mesh.indices[written++] = mesh.base + ia;
        mesh.indices[written++] = mesh.base + ib;
        mesh.indices[written++] = mesh.base + ic;
    }
    real::returnUnused(written == 0 ? pointCount : 0, indexCount - written);
    real::primitiveDone();
}

// A filled circle's polygon cut into triangles from the rim inwards: every
// other corner's ear, then the ears of what is left, and so on. A fan from
// the centre would lay all its triangles over the centre's pixels, and a
// software rasteriser pays for every triangle on every block of pixels it
// touches; the ears of a small circle cover no pixel at all and are left out.
// The polygon, and with it every pixel it covers, stays the same.
constexpr int kDiscTriangleCount = kCircleSides - 2;
constexpr std::array<uint16_t, kDiscTriangleCount* 3> kDiscEars = [] {
    std::array<uint16_t, kDiscTriangleCount * 3> ears{};
    std::array<uint16_t, kCircleSides> ring{};  // corners still on the polygon's rim
    for (int i = 0; i < kCircleSides; ++i) ring[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    int left = kCircleSides;
    int written = 0;
    while (left > 3) {
        int kept = 0;
        int i = 0;
        for (; i + 2 <= left; i += 2) {
            ears[static_cast<size_t>(written++)] = ring[static_cast<size_t>(i)];
            ears[static_cast<size_t>(written++)] = ring[static_cast<size_t>(i + 1)];
            ears[static_cast<size_t>(written++)] = ring[static_cast<size_t>((i + 2) % left)];
            ring[static_cast<size_t>(kept++)] = ring[static_cast<size_t>(i)];
        }
        // An odd corner out stays for the next round.
        if (i < left) ring[static_cast<size_t>(kept++)] = ring[static_cast<size_t>(i)];
        left = kept;
    }
    ears[static_cast<size_t>(written++)] = ring[0];
    ears[static_cast<size_t>(written++)] = ring[1];
    ears[static_cast<size_t>(written++)] = ring[2];
    return ears;
}();

// Scratch list reused from call to call: drawing happens hundreds of times a
// frame and should not allocate.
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
    // Points 1 to kCircleSides are the rim; point 0 is left for the centre.
    const UnitCircle& unit = unitCircle();
    const real::Perspective view = real::perspectiveAt(z);
    std::array<ScreenPoint, kCircleSides + 1> points;
    for (int i = 0; i < kCircleSides; ++i) {
        points[static_cast<size_t>(i + 1)] = view.at(x + radius * unit.cos[static_cast<size_t>(i)],
                                                     y + radius * unit.sin[static_cast<size_t>(i)]);
    }
    if (real::drawState().filled) {
        emitTriangles(points.data() + 1, kCircleSides, kDiscEars.data(), kDiscTriangleCount * 3,
                      real::drawState().color);
    } else {
        auto& segs = segmentsScratch();
        for (int i = 0; i < kCircleSides; ++i) {
            segs.emplace_back(points[static_cast<size_t>(i + 1)],
                              points[static_cast<size_t>(1 + (i + 1) % kCircleSides)]);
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
        static constexpr std::array<uint16_t, 36> kFaces = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6,
                                                            0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6,
                                                            0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
        emitTriangles(c.data(), 8, kFaces.data(), 36, real::drawState().color);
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

void drawRectangle(float x, float y, float width, float height) {
    const std::array<ScreenPoint, 4> c = {real::project(x, y, 0), real::project(x + width, y, 0),
                                          real::project(x, y + height, 0),
                                          real::project(x + width, y + height, 0)};
    if (real::drawState().filled) {
        static constexpr std::array<uint16_t, 6> kHalves = {0, 1, 3, 0, 3, 2};
        emitTriangles(c.data(), 4, kHalves.data(), 6, real::drawState().color);
    } else {
        auto& segs = segmentsScratch();
        segs.emplace_back(c[0], c[1]);
        segs.emplace_back(c[1], c[3]);
        segs.emplace_back(c[3], c[2]);
        segs.emplace_back(c[2], c[0]);
        emitSegments(segs);
    }
}

namespace {
std::vector<real::DrawState>& savedStyles() {
    static std::vector<real::DrawState> saved;
    return saved;
}
}  // namespace

void pushStyle() { savedStyles().push_back(real::drawState()); }
void popStyle() {
    if (savedStyles().empty()) return;
    // The background belongs to the frame, not the style.
    const Color background = real::drawState().background;
    real::drawState() = savedStyles().back();
    real::drawState().background = background;
    savedStyles().pop_back();
}

void drawSphere(float x, float y, float z, float radius) {
    // A globe with its poles up and down: resolution bands from pole to pole,
    // twice as many around.
    constexpr int kMaxRings = 64;
    const int rings = std::clamp(real::drawState().sphereResolution, 2, kMaxRings);
    const int segments = rings * 2;
    static std::vector<ScreenPoint> grid;
    grid.assign(static_cast<size_t>((rings + 1) * segments), {});
    auto index = [&](int ring, int seg) { return ring * segments + (seg % segments); };
    auto at = [&](int ring, int seg) -> ScreenPoint& { return grid[static_cast<size_t>(index(ring, seg))]; };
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
        static std::array<uint16_t, kMaxRings * 2 * kMaxRings * 2 * 3> triangles;
        int count = 0;
        auto add = [&](int a, int b, int c) {
            triangles[static_cast<size_t>(count++)] = static_cast<uint16_t>(a);
            triangles[static_cast<size_t>(count++)] = static_cast<uint16_t>(b);
            triangles[static_cast<size_t>(count++)] = static_cast<uint16_t>(c);
        };
        for (int ring = 0; ring < rings; ++ring) {
            for (int seg = 0; seg < segments; ++seg) {
                const int a = index(ring, seg), b = index(ring, seg + 1);
                const int c = index(ring + 1, seg + 1), d = index(ring + 1, seg);
                if (ring > 0) add(a, b, c);
                if (ring < rings - 1) add(a, c, d);
            }
        }
        emitTriangles(grid.data(), static_cast<int>(grid.size()), triangles.data(), count,
                      real::drawState().color);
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
    if (real::restoreBackdrop(inner, outer)) {
        real::primitiveDone();
        return;
    }
    const bool makesBackdrop = real::freshlyCleared();
    const float w = static_cast<float>(windowWidth());
    const float h = static_cast<float>(windowHeight());
    const ScreenPoint centre = real::project(w * 0.5f, h * 0.5f, 0);
    // The rim's polygon lies around the circle through the corners, so the
    // corners are covered too.
    const float radius =
        std::hypot(w * 0.5f, h * 0.5f) / std::cos(std::numbers::pi_v<float> / kGradientSides);
    // Point 0 is the centre, 1 to kGradientSides + 1 the rim, its first
    // corner repeated at the end as the angle comes round.
    const real::Mesh mesh = real::appendMesh(kGradientSides + 2, kGradientSides * 3);
    mesh.vertices[0] = vertex(centre, inner);
    for (int i = 0; i <= kGradientSides; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / kGradientSides;
        mesh.vertices[i + 1] =
            vertex(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), outer);
    }
    for (int i = 0; i < kGradientSides; ++i) {
        mesh.indices[i * 3] = mesh.base;
        mesh.indices[i * 3 + 1] = mesh.base + static_cast<Index>(i + 1);
        mesh.indices[i * 3 + 2] = mesh.base + static_cast<Index>(i + 2);
    }
    real::primitiveDone();
    // The whole window in one layer: its own untextured run, so text drawn
    // later does not make every pixel of it fetch a texel.
    real::flush();
    if (makesBackdrop) real::keepBackdrop(inner, outer);
}

}  // namespace kit
