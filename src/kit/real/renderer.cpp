// The batching renderer on OpenGL 2.1 and WebGL 1: shapes arrive as indexed
// triangles already in window pixels, wait in one vertex and one index array
// and go out with one draw call per run of equal texture, so the drawing
// order, and with it the blending, stays exactly as the calls came. Shared
// corners are sent once, which is what a software driver pays for per vertex.
// One tiny shader pair serves both APIs: colour from the vertices, coverage
// from the texture's alpha.
#include "kit/real/renderer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "kit/font_atlas.h"
#include "kit/kit.h"
#include "kit/real/gl.h"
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

// A stretch of the waiting batch whose shapes all have text or none has.
struct Piece {
    size_t indexStart = 0;   // its first index
    size_t vertexStart = 0;  // its first vertex
    bool textured = false;
    float area = 0;  // pixels its triangles cover, overlaps counted again
};

// A batch with text is drawn with the texturing program, which a software
// rasteriser runs on every pixel of every shape. A piece without text that
// covers at least this many pixels goes out on its own, untextured, where
// the texture fetches it saves outweigh the cost of another draw call.
constexpr float kOwnDrawCallArea = 2048;

// A shader program and, until its status has been asked for, its shaders.
struct Program {
    GLuint program = 0, vertex = 0, fragment = 0;
};

struct Renderer {
    bool ready = false;              // a context exists and is set up
    Pool<Vertex> batch;              // vertices waiting for the next draw call
    Pool<Index> indices;             // their triangles, three indices each
    Pool<Vertex> scratch;            // where drawing goes while there is no context
    Pool<Index> scratchIndices;      // likewise for indices
    unsigned batchTexture = 0;       // texture of the waiting vertices
    bool batchTextured = false;      // whether any waiting vertex needs batchTexture
    size_t primitiveStart = 0;       // where the vertices of the primitive being drawn begin
    size_t primitiveIndexStart = 0;  // where its indices begin
    std::vector<Index> clipped;      // a primitive's indices after cutting to the window
    unsigned boundTexture = 0;       // texture bound in OpenGL
    // The program in use: 0 solid, 1 text, -1 none yet. The first draw
    // chooses, so that a WebGL context, which waits for a program to be
    // linked when it is first used, gives the GPU process until then.
    int programInUse = -1;
    Program solid;                            // colour from the vertices alone
    Program text;                             // the same, times the texture's alpha
    bool statusKnown = false, built = false;  // whether the programs were built, once asked
    GLuint vertexBuffer = 0;                  // the batch as it goes to WebGL
    GLuint indexBuffer = 0;
    bool oneCallPerPrimitive = false;  // the unbatched mode
    bool drawCallsLeftOut = false;     // everything but the draw calls, for measuring
    FrameStats current;                // counts of the frame being drawn
    FrameStats last;                   // counts of the last finished frame
    // The view: window size and the camera distance at which the plane z = 0
    // shows one to one.
    float viewWidth = 1024;
    float viewHeight = 768;
    int framebufferWidth = 0;  // of the frame being drawn
    int framebufferHeight = 0;
    float eyeDistance = 0;
    // The pieces of the waiting batch with text and without, in order.
    std::vector<Piece> pieces;
    // The clear of the frame, waiting for the first drawing.
    bool clearWaiting = false;
    Color clearColor;
    // The kept backdrop: its picture and what it shows.
    GLuint backdropTexture = 0;
    GLuint backdropFramebuffer = 0;
    bool backdropKept = false;
    Color backdropClear, backdropInner, backdropOuter;
    int backdropWidth = 0, backdropHeight = 0;
    GLuint target = 0;  // the framebuffer drawn into: 0, the window's, or an offscreen one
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

// ---- the shader pair ----
// Vertices arrive in window pixels; view maps them to clip space (x from 0
// to the width, y from the top down), as an orthographic camera over the
// window would. It is an attribute with no array, one value for every
// vertex, rather than a uniform: the programs then need no uniform looked
// up, and on WebGL each look-up waits for the GPU process to have compiled
// and linked them. The atlas is texture unit 0, where a sampler starts.
constexpr const char* kVertexShader = R"(
attribute vec4 view;  // scale x, scale y, offset x, offset y
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() {
    vColor = color;
    vTexCoord = texCoord;
    gl_Position = vec4(position * view.xy + view.zw, 0.0, 1.0);
}
)";

constexpr const char* kSolidFragmentShader = R"(
varying vec4 vColor;
void main() { gl_FragColor = vColor; }
)";

constexpr const char* kTextFragmentShader = R"(
uniform sampler2D atlas;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() { gl_FragColor = vec4(vColor.rgb, vColor.a * texture2D(atlas, vTexCoord).a); }
)";

// The same sources serve GLSL 1.20 and GLSL ES 1.00; ES wants a default
// precision for fragment shaders.
#ifdef __EMSCRIPTEN__
constexpr const char* kVertexHeader = "#version 100\n";
constexpr const char* kFragmentHeader = "#version 100\nprecision mediump float;\n";
#else
constexpr const char* kVertexHeader = "#version 120\n";
constexpr const char* kFragmentHeader = "#version 120\n";
#endif

// Attribute slots, bound before linking so both programs share them.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2, kView = 3 };

GLuint compileShader(GLenum kind, const char* header, const char* body) {
    const GLuint shader = glCreateShader(kind);
    const char* sources[2] = {header, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    return shader;
}

// Compiles and links, asking nothing: on WebGL every question about a
// shader waits until the GPU process has compiled it.
Program startProgram(const char* fragmentBody) {
    Program p;
    p.vertex = compileShader(GL_VERTEX_SHADER, kVertexHeader, kVertexShader);
    p.fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentHeader, fragmentBody);
    p.program = glCreateProgram();
    glAttachShader(p.program, p.vertex);
    glAttachShader(p.program, p.fragment);
    glBindAttribLocation(p.program, kPosition, "position");
    glBindAttribLocation(p.program, kTexCoord, "texCoord");
    glBindAttribLocation(p.program, kColor, "color");
    glBindAttribLocation(p.program, kView, "view");
    glLinkProgram(p.program);
    return p;
}

bool shaderCompiled(GLuint shader) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    logError(std::string("renderer: a shader does not compile: ") + info);
    return false;
}

// Whether the program was built, the reason logged where not. Its shaders
// go: the program keeps what it needs of them.
bool programBuilt(Program& p) {
    // WebGL knows a used program's link status without asking the GPU
    // process; the shaders are asked about only when it failed.
    GLint linked = GL_FALSE;
    glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
    const bool built = linked == GL_TRUE;
    if (!built && shaderCompiled(p.vertex) && shaderCompiled(p.fragment)) {
        char info[1024] = {};
        glGetProgramInfoLog(p.program, sizeof info, nullptr, info);
        logError(std::string("renderer: the shaders do not link: ") + info);
    }
    glDeleteShader(p.vertex);
    glDeleteShader(p.fragment);
    p.vertex = p.fragment = 0;
    return built;
}

void useProgram(bool textured) {
    auto& r = rs();
    glUseProgram(textured ? r.text.program : r.solid.program);
    r.programInUse = textured ? 1 : 0;
}

// Maps window pixels to clip space in both programs.
void setView() {
    auto& r = rs();
    // An offscreen framebuffer is drawn top row first, as the window's is
    // in memory, so the rasteriser meets every edge as it does in the window.
    const GLfloat flip = r.target != 0 ? -1.0f : 1.0f;
    const GLfloat scaleX = 2.0f / r.viewWidth, scaleY = -2.0f * flip / r.viewHeight;
    glVertexAttrib4f(kView, scaleX, scaleY, -1.0f, flip);
}

// Where the attributes read the vertices: the bound buffer from offset 0 on
// WebGL, the batch's own memory on the desktop (the driver copies client
// arrays on its fast streaming path).
void pointAttributes(const Vertex* vertices) {
    const char* base = reinterpret_cast<const char*>(vertices);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), base + offsetof(Vertex, r));
}

// Sends the batch's vertices and triangles.
// Sends the batch's vertices and indices to OpenGL, once per batch.
void uploadBatch() {
    auto& r = rs();
#ifdef __EMSCRIPTEN__
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.batch.size * sizeof(Vertex)), r.batch.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.indices.size * sizeof(Index)),
                 r.indices.data(), GL_STREAM_DRAW);
#else
    pointAttributes(r.batch.data());
#endif
}

// Draws the batch's indices from indexStart to indexEnd, whose vertices lie
// from vertexStart to vertexEnd, with the program for text or without.
void drawPiece(bool textured, size_t indexStart, size_t indexEnd, size_t vertexStart, size_t vertexEnd) {
    auto& r = rs();
    if (indexEnd <= indexStart || vertexEnd <= vertexStart) return;
    if (r.programInUse != (textured ? 1 : 0)) useProgram(textured);
    if (textured && r.boundTexture != r.batchTexture) {
        glBindTexture(GL_TEXTURE_2D, r.batchTexture);
        r.boundTexture = r.batchTexture;
    }
    const auto count = static_cast<GLsizei>(indexEnd - indexStart);
#ifdef __EMSCRIPTEN__
    (void)vertexStart;
    (void)vertexEnd;
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(indexStart * sizeof(Index)));
#else
    // The index range is known here; the driver then need not scan the
    // indices for it.
    glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(vertexStart), static_cast<GLuint>(vertexEnd - 1),
                        count, GL_UNSIGNED_INT, r.indices.data() + indexStart);
#endif
    ++r.current.drawCalls;
}

// Draws the waiting batch: in one call, or, when it has text, with the large
// pieces without text in calls of their own.
void drawBatch() {
    auto& r = rs();
    uploadBatch();
    if (!r.batchTextured) {
        drawPiece(false, 0, r.indices.size, 0, r.batch.size);
        return;
    }
    const std::vector<Piece>& pieces = r.pieces;
    auto ownCall = [&](size_t i) { return !pieces[i].textured && pieces[i].area >= kOwnDrawCallArea; };
    auto indexStart = [&](size_t i) { return i < pieces.size() ? pieces[i].indexStart : r.indices.size; };
    auto vertexStart = [&](size_t i) { return i < pieces.size() ? pieces[i].vertexStart : r.batch.size; };
    size_t i = 0;
    while (i < pieces.size()) {
        size_t end = i + 1;
        if (!ownCall(i)) {
            while (end < pieces.size() && !ownCall(end)) ++end;
        }
        drawPiece(!ownCall(i), indexStart(i), indexStart(end), vertexStart(i), vertexStart(end));
        i = end;
    }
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

// The clear waiting for the frame's first drawing goes out now.
void clearNow() {
    auto& r = rs();
    if (!r.clearWaiting) return;
    r.clearWaiting = false;
    const Color c = r.clearColor;
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The backdrop is copied with a framebuffer blit, which a software driver
// does as a plain copy of memory. WebGL 1 has none: there the gradient is
// drawn every frame.
bool canKeepBackdrops() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    static const bool can = epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    return can;
#endif
}

bool sameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

DrawState& drawState() { return state(); }

bool initRenderer() {
    auto& r = rs();
    r.solid = startProgram(kSolidFragmentShader);
    r.text = startProgram(kTextFragmentShader);
    r.statusKnown = false;
#ifndef __EMSCRIPTEN__
    if (!rendererBuilt()) {
        glDeleteProgram(r.solid.program);
        glDeleteProgram(r.text.program);
        r.solid = r.text = Program{};
        return false;
    }
#endif
    glActiveTexture(GL_TEXTURE0);
    r.programInUse = -1;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
#ifdef __EMSCRIPTEN__
    // WebGL draws only from buffers: one for vertices and one for indices,
    // refilled for every draw call.
    glGenBuffers(1, &r.vertexBuffer);
    glGenBuffers(1, &r.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, r.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexBuffer);
    pointAttributes(nullptr);
#endif
    r.batch.grow(1 << 16);
    r.batch.shrinkTo(0);
    r.indices.grow(1 << 17);
    r.indices.shrinkTo(0);
    // A software GL driver allocates and frees a few hundred kilobytes per
    // draw call; the C library would hand that back to the system at every
    // free and fault the pages in again at the next draw, which costs the
    // drawing thread more than the drawing. Keep up to 64 MB of free heap.
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    r.ready = true;
    kit::releaseAtlasTexture = &releaseTexture;
    setView();
    return true;
}

void shutdownRenderer() {
    auto& r = rs();
    r.batch.shrinkTo(0);
    r.indices.shrinkTo(0);
    r.pieces.clear();
    r.primitiveStart = r.primitiveIndexStart = 0;
    r.ready = false;
    r.batchTexture = r.boundTexture = 0;
    r.programInUse = -1;
    // The programs, buffers and textures go with the context.
    r.solid = r.text = Program{};
    r.vertexBuffer = r.indexBuffer = 0;
    r.backdropTexture = r.backdropFramebuffer = 0;
    r.backdropKept = false;
    r.clearWaiting = false;
    r.target = 0;
    kit::releaseAtlasTexture = nullptr;
}

bool rendererReady() { return rs().ready; }

bool rendererBuilt() {
    auto& r = rs();
    if (!r.statusKnown) {
        r.statusKnown = true;
        const bool solid = programBuilt(r.solid);
        r.built = programBuilt(r.text) && solid;
    }
    return r.built;
}

void drawInto(unsigned framebuffer) {
    auto& r = rs();
    flush();
    r.target = framebuffer;
#ifndef __EMSCRIPTEN__
    if (r.ready) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
#endif
    if (r.ready) setView();
}

void setViewSize(int width, int height) {
    auto& r = rs();
    r.viewWidth = static_cast<float>(std::max(width, 1));
    r.viewHeight = static_cast<float>(std::max(height, 1));
    // 60 degrees of vertical field of view: half the height over tan(30°).
    r.eyeDistance = r.viewHeight * 0.5f / std::tan(std::numbers::pi_v<float> / 6.0f);
    if (r.ready) setView();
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
    r.framebufferWidth = framebufferWidth;
    r.framebufferHeight = framebufferHeight;
    if (!r.ready) return;
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    clearTo(state().background);
}

bool onePixelPerUnit() {
    const auto& r = rs();
    return static_cast<float>(r.framebufferWidth) == r.viewWidth &&
           static_cast<float>(r.framebufferHeight) == r.viewHeight;
}

float pixelDensity() {
    const auto& r = rs();
    if (r.framebufferWidth <= 0) return 1;
    return static_cast<float>(r.framebufferWidth) / r.viewWidth;
}

void finishFrame() {
    auto& r = rs();
    flush();
    if (r.ready) clearNow();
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
    if (r.pieces.empty() || r.pieces.back().textured != (texture != 0)) {
        r.pieces.push_back({r.indices.size, r.batch.size, texture != 0, 0});
    }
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
    if (!r.pieces.empty() && !r.pieces.back().textured) {
        float twiceArea = 0;
        for (size_t i = r.primitiveIndexStart; i + 2 < r.indices.size; i += 3) {
            const Vertex& a = r.batch[r.indices[i]];
            const Vertex& b = r.batch[r.indices[i + 1]];
            const Vertex& c = r.batch[r.indices[i + 2]];
            twiceArea += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        }
        r.pieces.back().area += twiceArea * 0.5f;
    }
    r.primitiveStart = r.batch.size;
    r.primitiveIndexStart = r.indices.size;
    if (r.oneCallPerPrimitive) flush();
}

void flush() {
    auto& r = rs();
    if (r.batch.empty()) return;
    if (r.ready) {
        clearNow();
        // A run without text goes untextured: a software rasteriser then
        // fills its pixels without a texture fetch each.
        if (!r.indices.empty() && !r.drawCallsLeftOut) drawBatch();
        r.current.vertices += static_cast<int>(r.batch.size);
        r.current.indices += static_cast<int>(r.indices.size);
    }
    r.batch.shrinkTo(0);
    r.indices.shrinkTo(0);
    r.batchTextured = false;
    r.pieces.clear();
    r.primitiveStart = r.primitiveIndexStart = 0;
}

void clearTo(Color color) {
    auto& r = rs();
    if (!r.ready) return;
    flush();
    r.clearWaiting = true;
    r.clearColor = color;
}

bool freshlyCleared() {
    const auto& r = rs();
    return r.ready && r.clearWaiting && r.batch.empty();
}

bool restoreBackdrop(Color inner, Color outer) {
    auto& r = rs();
    if (!freshlyCleared() || !r.backdropKept || r.drawCallsLeftOut) return false;
    if (!sameColor(r.backdropClear, r.clearColor) || !sameColor(r.backdropInner, inner) ||
        !sameColor(r.backdropOuter, outer) || r.backdropWidth != r.framebufferWidth ||
        r.backdropHeight != r.framebufferHeight) {
        return false;
    }
#ifndef __EMSCRIPTEN__
    // The copy covers every pixel: the clear it replaces need not happen.
    r.clearWaiting = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.backdropFramebuffer);
    glBlitFramebuffer(0, 0, r.backdropWidth, r.backdropHeight, 0, 0, r.backdropWidth, r.backdropHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.target);
    ++r.current.drawCalls;
#endif
    return true;
}

void keepBackdrop(Color inner, Color outer) {
    auto& r = rs();
    // A frame whose draw calls are left out shows no backdrop to keep.
    if (!r.ready || r.drawCallsLeftOut || !canKeepBackdrops()) return;
    flush();
#ifndef __EMSCRIPTEN__
    const int width = r.framebufferWidth, height = r.framebufferHeight;
    if (width <= 0 || height <= 0) return;
    if (r.backdropFramebuffer == 0) {
        glGenTextures(1, &r.backdropTexture);
        glGenFramebuffers(1, &r.backdropFramebuffer);
    }
    if (width != r.backdropWidth || height != r.backdropHeight) {
        glBindTexture(GL_TEXTURE_2D, r.backdropTexture);
        r.boundTexture = r.backdropTexture;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.backdropFramebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.backdropTexture,
                               0);
        const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.target);
        if (!complete) {
            r.backdropKept = false;
            r.backdropWidth = r.backdropHeight = 0;
            return;
        }
        r.backdropWidth = width;
        r.backdropHeight = height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.backdropFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.target);
    r.backdropKept = true;
    r.backdropClear = r.clearColor;
    r.backdropInner = inner;
    r.backdropOuter = outer;
#else
    (void)inner;
    (void)outer;
#endif
}

void forgetBackdrop() { rs().backdropKept = false; }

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
    clearNow();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    image.width = viewport[2];
    image.height = viewport[3];
    image.scaleX = static_cast<float>(image.width) / r.viewWidth;
    image.scaleY = static_cast<float>(image.height) / r.viewHeight;
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifndef __EMSCRIPTEN__
    glReadBuffer(r.target == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
#endif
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
