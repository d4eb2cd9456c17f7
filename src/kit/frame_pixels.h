// The picture of the frame being drawn, read back for a screenshot.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// Keys a screenshot answers to, as the kit hands them over: 256 + GLFW's code.
constexpr int kKeyF12 = 256 + 301;
constexpr int kKeyPrintScreen = 256 + 283;
constexpr bool isScreenshotKey(int key) { return key == kKeyF12 || key == kKeyPrintScreen; }

struct FramePixels {
    int width = 0, height = 0;  // framebuffer pixels: the window's own, at its size on screen
    std::vector<uint8_t> rgba;  // top row first, four bytes a pixel, alpha 255
};

// What the frame holds now, drawn so far. Empty on the headless kit.
FramePixels readFramePixels();

}  // namespace kit
