// PNG files: the picture's rows the right way up, written whole or not at all.
#include "kit/capture/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;
using kit::capture::PngSpeed;
using kit::capture::writePng;

// A 3 × 2 picture, bottom row first as OpenGL reads it: the bottom row red,
// green, blue; the top row white, black, grey; alpha all over the place.
std::vector<uint8_t> bottomUpPicture() {
    return {255, 0,   0,   9, 0, 255, 0, 0,   0,   0,   255, 128,  // bottom
            255, 255, 255, 1, 0, 0,   0, 255, 128, 128, 128, 7};
}

// Decodes through libpng's simplified interface to tightly packed RGB, top row first. On failure
// it returns an empty vector, so callers compare against real content and start width and height
// at 0.
std::vector<uint8_t> readRgb(const fs::path& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    // The size depends on the format, so that is set first: 3 × 2 pixels at three bytes are 18.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(PngFile, HoldsThePictureTopRowFirstWithoutAlphaAtEitherSpeed) {
    // The speed may change only the compression, so both settings must decode to the same pixels.
    for (const PngSpeed speed : {PngSpeed::Small, PngSpeed::Fast}) {
        TempFolder folder;
        const fs::path file = folder.path / "shot.png";
        std::string error;
        ASSERT_TRUE(writePng(file, 3, 2, bottomUpPicture().data(), true, speed, error)) << error;
        int width = 0, height = 0;
        const auto rgb = readRgb(file, width, height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128,  // top
                                             255, 0, 0, 0, 255, 0, 0, 0, 255}));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"shot.png"}) << "nothing else is left beside it";
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022
        // the file should have mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(static_cast<mode_t>(fs::status(file).permissions()) & 0777u, 0666u & ~mask)
            << "as readable as any new file";
    }
}

TEST(PngFile, ReplacesAnEarlierFileWhole) {
    TempFolder folder;
    const fs::path file = folder.path / "shot.png";
    std::string error;
    // Larger than the second picture on purpose: if the old file survived, 64 * 64 * 3 = 12288
    // bytes would be read back and not 18.
    const std::vector<uint8_t> grey(64 * 64 * 4, 200);
    ASSERT_TRUE(writePng(file, 64, 64, grey.data(), false, PngSpeed::Small, error));
    ASSERT_TRUE(writePng(file, 3, 2, bottomUpPicture().data(), true, PngSpeed::Small, error));
    int width = 0, height = 0;
    EXPECT_EQ(readRgb(file, width, height).size(), 18u);
}

TEST(PngFile, AFolderThatTakesNoFileGivesOneLineAndLeavesNothing) {
    TempFolder folder;
    // Read and execute stay allowed so that the folder can still be listed; only creating files in
    // it is blocked.
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const fs::path inReadOnly = folder.path / "shot.png";
    const bool wrote = writePng(inReadOnly, 3, 2, bottomUpPicture().data(), true, PngSpeed::Small, error);
    // Given back before the checks, so the folder can be cleaned up whatever they find.
    fs::permissions(folder.path, fs::perms::owner_all);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_FALSE(wrote);
        EXPECT_NE(error.find(inReadOnly.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_TRUE(folder.names().empty());
    }
    // Cleared so that the next check cannot pass on text from the first attempt.
    error.clear();
    EXPECT_FALSE(writePng(folder.path / "missing" / "shot.png", 3, 2, bottomUpPicture().data(), true,
                          PngSpeed::Small, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
