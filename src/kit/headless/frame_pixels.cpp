// The headless kit draws no pixels: a screenshot there has none to read.
#include "kit/frame_pixels.h"

namespace kit {

FramePixels readFramePixels() { return {}; }

}  // namespace kit
