// The batching renderer on OpenGL 2.1: shapes arrive as indexed triangles
// already in window pixels, wait in one vertex and one index array and go out
// with one glDrawRangeElements per run of equal texture, so the drawing order,
// and with it the blending, stays exactly as the calls came. Shared corners
// are sent once, which is what a software driver pays for per vertex.
#include "kit/real/renderer.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kit/font_atlas.h"
#include "kit/real/render_stats.h"

namespace kit::real {
namespace {

// A growing array that keeps its room from frame to frame; what it hands out
// is for the caller to write, not cleared first.
template <class T>
struct Pool {
    std::vector<T> room;  // allocated elements, only ever grown
    size_t size = 0;      // elements in use
    T* grow(size_t count) {
        if (size + count > room.size()) room.resize(std::max(room.size() * 2, size + count));
        T* added = room.data() + size;
        size += count;
        return added;
    }
    void push(const T& item) { *grow(1) = item; }
    void shrinkTo(size_t count) { size = count; }
    T& operator[](size_t i) { return room[i]; }
    T* data() { return room.data(); }
    bool empty() const { return size == 0; }
};

struct Renderer {
    bool ready = false;                // a context exists and is set up
    Pool<Vertex> batch;                // vertices waiting for the next draw call
    Pool<Index> indices;               // their triangles, three indices each
    Pool<Vertex> scratch;              // where drawing goes while there is no context
    Pool<Index> scratchIndices;        // likewise for indices
    unsigned batchTexture = 0;         // texture of the waiting vertices
    bool batchTextured = false;        // whether any waiting vertex needs batchTexture
    size_t primitiveStart = 0;         // where the vertices of the primitive being drawn begin
    size_t primitiveIndexStart = 0;    // where its indices begin
    std::vector<Index> clipped;        // a primitive's indices after cutting to the window
    unsigned boundTexture = 0;         // texture bound in OpenGL
    bool texturing = false;            // whether GL_TEXTURE_2D is on
    bool oneCallPerPrimitive = false;  // the unbatched mode
    bool drawCallsLeftOut = false;     // everything but the draw calls, for measuring
    FrameStats current;                // counts of the frame being drawn
    FrameStats last;                   // counts of the last finished frame
    // The view: window size and the camera distance at which the plane z = 0
    // shows one to one.
    float viewWidth = 1024;
    float viewHeight = 768;
    float eyeDistance = 0;
};

Renderer& rs() {
    static Renderer r;
    return r;
}

DrawState& state() {
    static DrawState s;
    return s;
}

void releaseTexture(unsigned texture) {
    auto& r = rs();
    if (!r.ready || texture == 0) return;
    if (r.batchTexture == texture) {
        flush();
        r.batchTexture = 0;
    }
    if (r.boundTexture == texture) r.boundTexture = 0;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

unsigned uploadAlpha(int width, int height, const uint8_t* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    rs().boundTexture = name;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Glyphs are placed on whole pixels at their own size, so the nearest
    // texel is exact, and cheaper than filtering for a software rasteriser
    // that textures every shape of a run.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// ---- clipping to the window ----
// OpenGL would clip too, but software renderers then send the whole draw call
// down their slow clipping path, which would cost batching more than it saves.
// Cut on this side instead, to a border a tenth of a pixel inside the window
// (every pixel centre stays inside it), so no vertex ever leaves the view.
constexpr float kClipMargin = 0.1f;

struct ClipEdge {
    int axis;  // 0: x, 1: y
    float limit;
    bool keepAbove;
    bool inside(const Vertex& v) const {
        const float value = axis == 0 ? v.x : v.y;
        return keepAbove ? value >= limit : value <= limit;
    }
    Vertex cut(const Vertex& a, const Vertex& b) const {
        const float va = axis == 0 ? a.x : a.y;
        const float vb = axis == 0 ? b.x : b.y;
        const float t = (limit - va) / (vb - va);
        auto mix = [t](float p, float q) { return p + (q - p) * t; };
        auto mix8 = [t](uint8_t p, uint8_t q) {
            return static_cast<uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
        };
        Vertex v{mix(a.x, b.x),  mix(a.y, b.y),  mix(a.u, b.u),  mix(a.v, b.v),
                 mix8(a.r, b.r), mix8(a.g, b.g), mix8(a.b, b.b), mix8(a.a, b.a)};
        (axis == 0 ? v.x : v.y) = limit;
        return v;
    }
};

// Cuts the triangles of the primitive that begins at vertex start and index
// indexStart to the window: if all its vertices are inside it stays as it is;
// otherwise triangles inside keep their vertices, those outside one edge go,
// and those across the border are cut, their pieces fanned from new vertices.
// The triangles stay in their order.
void clipToWindow(size_t start, size_t indexStart) {
    auto& r = rs();
    Pool<Vertex>& batch = r.batch;
    Pool<Index>& indices = r.indices;
    const float x0 = kClipMargin, y0 = kClipMargin;
    const float x1 = r.viewWidth - kClipMargin, y1 = r.viewHeight - kClipMargin;
    // One bit per window edge the vertex lies beyond.
    auto outside = [&](const Vertex& v) {
        return (v.x < x0 ? 1 : 0) | (v.x > x1 ? 2 : 0) | (v.y < y0 ? 4 : 0) | (v.y > y1 ? 8 : 0);
    };
    int anyOutside = 0;
    for (size_t i = start; i < batch.size; ++i) anyOutside |= outside(batch[i]);
    if (anyOutside == 0) return;

    const ClipEdge edges[4] = {{0, x0, true}, {0, x1, false}, {1, y0, true}, {1, y1, false}};
    std::vector<Index>& out = r.clipped;
    out.clear();
    Vertex polygon[12], next[12];
    const size_t indexEnd = indices.size;
    for (size_t i = indexStart; i + 2 < indexEnd; i += 3) {
        const Index ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        const int oa = outside(batch[ia]), ob = outside(batch[ib]), oc = outside(batch[ic]);
        if ((oa | ob | oc) == 0) {
            out.insert(out.end(), {ia, ib, ic});
            continue;
        }
        if ((oa & ob & oc) != 0) continue;  // wholly beyond one edge
        int count = 3;
        polygon[0] = batch[ia];
        polygon[1] = batch[ib];
        polygon[2] = batch[ic];
        for (const ClipEdge& edge : edges) {
            int kept = 0;
            for (int k = 0; k < count; ++k) {
                const Vertex& a = polygon[k];
                const Vertex& b = polygon[(k + 1) % count];
                const bool aIn = edge.inside(a), bIn = edge.inside(b);
                if (aIn) next[kept++] = a;
                if (aIn != bIn) next[kept++] = edge.cut(a, b);
            }
            count = kept;
            std::copy(next, next + count, polygon);
            if (count < 3) break;
        }
        if (count < 3) continue;
        const Index first = static_cast<Index>(batch.size);
        std::copy(polygon, polygon + count, batch.grow(static_cast<size_t>(count)));
        for (int k = 1; k + 1 < count; ++k) {
            out.insert(out.end(), {first, first + static_cast<Index>(k), first + static_cast<Index>(k + 1)});
        }
    }
    indices.shrinkTo(indexStart);
    std::copy(out.begin(), out.end(), indices.grow(out.size()));
    // Nothing of it shows: its vertices need not be sent either.
    if (out.empty()) batch.shrinkTo(start);
}

}  // namespace

DrawState& drawState() { return state(); }

void initRenderer() {
    auto& r = rs();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Colour from the vertices, coverage from the texture's alpha.
    glDisable(GL_TEXTURE_2D);
    r.texturing = false;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    r.batch.grow(1 << 16);
    r.batch.shrinkTo(0);
    r.indices.grow(1 << 17);
    r.indices.shrinkTo(0);
    // A software GL driver allocates and frees a few hundred kilobytes per
    // draw call; the C library would hand that back to the system at every
    // free and fault the pages in again at the next draw, which costs the
    // drawing thread more than the drawing. Keep up to 64 MB of free heap.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    r.ready = true;
    kit::releaseAtlasTexture = &releaseTexture;
}

void shutdownRenderer() {
    auto& r = rs();
    r.batch.shrinkTo(0);
    r.indices.shrinkTo(0);
    r.primitiveStart = r.primitiveIndexStart = 0;
    r.ready = false;
    r.batchTexture = r.boundTexture = 0;
    // The textures go with the context.
    kit::releaseAtlasTexture = nullptr;
}

bool rendererReady() { return rs().ready; }

void setViewSize(int width, int height) {
    auto& r = rs();
    r.viewWidth = static_cast<float>(std::max(width, 1));
    r.viewHeight = static_cast<float>(std::max(height, 1));
    // 60 degrees of vertical field of view: half the height over tan(30°).
    r.eyeDistance = r.viewHeight * 0.5f / std::tan(std::numbers::pi_v<float> / 6.0f);
    if (r.ready) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, r.viewWidth, r.viewHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
}

Perspective perspectiveAt(float z) {
    const auto& r = rs();
    // The camera looks at the window centre from eyeDistance in front of the
    // plane z = 0; nearer than a tenth of that is clipped away.
    const float depth = r.eyeDistance - z;
    if (!(depth > r.eyeDistance * 0.1f)) return {};
    return {r.viewWidth * 0.5f, r.viewHeight * 0.5f, r.eyeDistance / depth, true};
}

ScreenPoint project(float x, float y, float z) { return perspectiveAt(z).at(x, y); }

void startFrame(int framebufferWidth, int framebufferHeight) {
    auto& r = rs();
    r.current = {};
    if (!r.ready) return;
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    clearTo(state().background);
}

void finishFrame() {
    auto& r = rs();
    flush();
    r.last = r.current;
    r.current = {};
}

Mesh appendMesh(int vertexCount, int indexCount, unsigned texture) {
    auto& r = rs();
    if (!r.ready) {
        r.scratch.shrinkTo(0);
        r.scratchIndices.shrinkTo(0);
        return {r.scratch.grow(static_cast<size_t>(vertexCount)),
                r.scratchIndices.grow(static_cast<size_t>(indexCount)), 0};
    }
    // Untextured vertices go with any texture, so the first text after them
    // joins their run.
    if (texture != 0 && texture != r.batchTexture) {
        if (r.batchTextured) flush();
        r.batchTexture = texture;
    }
    if (texture != 0) r.batchTextured = true;
    const Index base = static_cast<Index>(r.batch.size);
    Vertex* vertices = r.batch.grow(static_cast<size_t>(vertexCount));
    return {vertices, r.indices.grow(static_cast<size_t>(indexCount)), base};
}

void returnUnused(int vertexCount, int indexCount) {
    auto& r = rs();
    if (!r.ready) return;
    r.batch.shrinkTo(r.batch.size - static_cast<size_t>(vertexCount));
    r.indices.shrinkTo(r.indices.size - static_cast<size_t>(indexCount));
}

Vertex* appendVertices(int count, unsigned texture) {
    const Mesh mesh = appendMesh(count, count, texture);
    for (int k = 0; k < count; ++k) mesh.indices[k] = mesh.base + static_cast<Index>(k);
    return mesh.vertices;
}

void primitiveDone() {
    auto& r = rs();
    ++r.current.primitives;
    if (!r.ready) return;
    clipToWindow(r.primitiveStart, r.primitiveIndexStart);
    r.primitiveStart = r.batch.size;
    r.primitiveIndexStart = r.indices.size;
    if (r.oneCallPerPrimitive) flush();
}

void flush() {
    auto& r = rs();
    if (r.batch.empty()) return;
    if (r.ready) {
        // A run without text goes untextured: a software rasteriser then
        // fills its pixels without a texture fetch each.
        if (r.batchTextured != r.texturing) {
            r.texturing = r.batchTextured;
            if (r.texturing) {
                glEnable(GL_TEXTURE_2D);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
        }
        if (r.batchTextured && r.boundTexture != r.batchTexture) {
            glBindTexture(GL_TEXTURE_2D, r.batchTexture);
            r.boundTexture = r.batchTexture;
        }
        const Vertex* v = r.batch.data();
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v->x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &v->r);
        // The index range is known here; the driver then need not scan the
        // indices for it.
        if (!r.indices.empty() && !r.drawCallsLeftOut) {
            glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(r.batch.size - 1),
                                static_cast<GLsizei>(r.indices.size), GL_UNSIGNED_INT, r.indices.data());
            ++r.current.drawCalls;
        }
        r.current.vertices += static_cast<int>(r.batch.size);
        r.current.indices += static_cast<int>(r.indices.size);
    }
    r.batch.shrinkTo(0);
    r.indices.shrinkTo(0);
    r.batchTextured = false;
    r.primitiveStart = r.primitiveIndexStart = 0;
}

void clearTo(Color color) {
    if (!rs().ready) return;
    flush();
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

unsigned atlasTexture(const FontAtlas& atlas) {
    if (!rs().ready || atlas.pixels.empty()) return 0;
    if (atlas.texture == 0) atlas.texture = uploadAlpha(atlas.width, atlas.height, atlas.pixels.data());
    return atlas.texture;
}

// ---- counters and controls ----
FrameStats frameStats() { return rs().last; }

void setOneCallPerPrimitive(bool on) {
    flush();
    rs().oneCallPerPrimitive = on;
}

void leaveOutDrawCalls(bool on) {
    flush();
    rs().drawCallsLeftOut = on;
}

FrameImage grabFrame() {
    FrameImage image;
    auto& r = rs();
    if (!r.ready) return image;
    flush();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    image.width = viewport[2];
    image.height = viewport[3];
    image.scaleX = static_cast<float>(image.width) / r.viewWidth;
    image.scaleY = static_cast<float>(image.height) / r.viewHeight;
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

Color FrameImage::at(int x, int y) const {
    const int px = static_cast<int>(std::floor((static_cast<float>(x) + 0.5f) * scaleX));
    const int py = height - 1 - static_cast<int>(std::floor((static_cast<float>(y) + 0.5f) * scaleY));
    if (px < 0 || py < 0 || px >= width || py >= height) return Color(0, 0, 0, 0);
    const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
    return Color(rgba[i], rgba[i + 1], rgba[i + 2], 255);
}

}  // namespace kit::real
