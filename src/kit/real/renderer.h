// The real backend's renderer, shared by its window, shape and text files.
// Every shape becomes indexed triangles in window pixels, gathered into one
// vertex and one index array; one draw call goes out per run of shapes on the
// same texture.
#pragma once

#include <cstdint>

#include "kit/color.h"

namespace kit {
struct FontAtlas;
}

namespace kit::real {

struct Vertex {
    float x = 0, y = 0;  // window pixels, origin top left
    float u = 0, v = 0;  // texture coordinates; (0, 0) is a solid texel in every texture
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// A point of the world after the screen perspective.
struct ScreenPoint {
    float x = 0, y = 0;
    bool visible = false;  // false when behind the camera's near plane
};

// Drawing state, kept across frames until changed.
struct DrawState {
    Color color{255, 255, 255, 255};
    bool filled = true;
    float lineWidth = 1;  // pixels
    int sphereResolution = 20;
    Color background{208, 208, 208, 255};
};
DrawState& drawState();

// Context set-up and tear-down; drawing without a context does nothing.
// False (with the reason logged) when the shaders will not build. On WebGL
// it returns before they are built, asking nothing of the GPU process:
// rendererBuilt tells, once the first frames are on their way.
bool initRenderer();
void shutdownRenderer();
bool rendererReady();
// Whether the shaders were built (the reason logged, once, where not).
bool rendererBuilt();
// The framebuffer the frames go to: 0 for the window's own, or an offscreen
// one of the caller's (bound here, and again after every copy of the backdrop).
void drawInto(unsigned framebuffer);

// The screen perspective for a window of this size (screen coordinates).
void setViewSize(int width, int height);
ScreenPoint project(float x, float y, float z);
// The screen perspective of the plane at depth z, for shapes that project
// many points of one depth: at(x, y) equals project(x, y, z).
struct Perspective {
    float centreX = 0, centreY = 0;  // window centre
    float scale = 1;                 // screen pixels per world unit at this depth
    bool visible = false;            // false when behind the camera's near plane
    ScreenPoint at(float x, float y) const {
        if (!visible) return {};
        return {centreX + (x - centreX) * scale, centreY + (y - centreY) * scale, true};
    }
};
Perspective perspectiveAt(float z);

// Whether the framebuffer has one pixel per window unit, so that shapes in
// window units show where their pixel centres fall.
bool onePixelPerUnit();
// Framebuffer pixels per window unit across (2 on most phones and many
// laptop screens), as of the frame begun last; 1 before the first.
float pixelDensity();

// Frame bracket: viewport from the framebuffer, cleared to the background;
// the end sends what is left and closes the frame's counts.
void startFrame(int framebufferWidth, int framebufferHeight);
void finishFrame();

using Index = uint32_t;

// Room for a shape of vertexCount vertices and indexCount indices, three per
// triangle; the shape's vertex k has the index base + k. texture 0:
// untextured, which joins any run (inside a run of text it samples the
// atlas's solid texel); another texture starts a new draw call when the run
// already has text of a different one. A run without text is drawn
// untextured.
struct Mesh {
    Vertex* vertices = nullptr;
    Index* indices = nullptr;
    Index base = 0;
};
Mesh appendMesh(int vertexCount, int indexCount, unsigned texture = 0);
// Gives back the unused end of the last mesh when fewer vertices or indices
// were written than asked for.
void returnUnused(int vertexCount, int indexCount);
// Room for count vertices of whole triangles, each used once, in order.
Vertex* appendVertices(int count, unsigned texture = 0);
// One kit drawing call is complete (counts it; sends it at once in the
// one-call-per-primitive mode).
void primitiveDone();
// Sends the waiting run now; the next shape starts a new one.
void flush();
// Clears the window to the colour. The clear itself waits for the next
// drawing, so that a backdrop put back whole can take its place.
void clearTo(Color color);

// The backdrop: the window just cleared, with the circular gradient of two
// colours over it, the same picture in every frame while the colours and the
// window's size stay. The first frame draws it and keeps a copy; later frames
// put the copy back whole, in place of a clear and a blended pass over every
// pixel.
// Puts back the kept backdrop of these colours over the window just cleared;
// false when there is none to put back, and the gradient must be drawn.
bool restoreBackdrop(Color inner, Color outer);
// Whether nothing has been drawn since the last clear, so that a gradient
// drawn now makes the backdrop.
bool freshlyCleared();
// Keeps what the window shows now as the backdrop of these colours.
void keepBackdrop(Color inner, Color outer);
// No backdrop is put back until one is kept again.
void forgetBackdrop();
// The atlas's texture, uploaded on first use.
unsigned atlasTexture(const FontAtlas& atlas);

}  // namespace kit::real
