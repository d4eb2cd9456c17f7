// The OpenGL declarations of the build: OpenGL 2.1 through libepoxy on the
// desktop, OpenGL ES 2.0 (WebGL 1) in the browser.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#else
#include <epoxy/gl.h>
#endif
