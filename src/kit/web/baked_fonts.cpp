// Fonts in the browser: the atlases the desktop's FreeType baked at build
// time, one file per font and size, in place of rasterising at load time.
// The page's data holds only the few sizes the first frame of a page of the
// usual size draws with, so that it loads quickly; every other size (a
// window of another height, a denser screen) is fetched when first asked
// for, from "atlases/" beside the page, and drawn from the frame after it
// arrives. Until then the nearest smaller size in the data stands in.
#include <emscripten.h>

#include <set>
#include <string>

#include "kit/font_atlas.h"
#include "kit/kit.h"

namespace kit {

namespace {
constexpr int kSmallestBaked = 8;
constexpr int kLargestBaked = 128;  // the build bakes no larger size

// The files asked for so far, arrived or not.
std::set<std::string>& asked() {
    static std::set<std::string> files;
    return files;
}

void arrived(const char* /*file*/) { ++fontAtlasGeneration; }
// A size that does not come (no network, and the service worker has not kept
// it) leaves the smaller one standing in: a notice, once, for the player has
// lost nothing but sharpness.
void failed(const char* file) {
    static bool told = false;
    if (told) return;
    told = true;
    logNotice(std::string("loadFont(): couldn't fetch \"") + file + "\"; a smaller size stands in");
}

void fetchAtlas(const std::string& file) {
    if (!asked().insert(file).second) return;
    const std::string name = file.substr(file.find_last_of('/') + 1);
    emscripten_async_wget(("atlases/" + name).c_str(), file.c_str(), arrived, failed);
}

bool readBaked(const std::string& path, int size, bool antialiased, FontAtlas& out) {
    if (!readFontAtlas(bakedAtlasPath(path, size, antialiased), out)) return false;
    out.source = path;
    out.antialiased = antialiased;
    return true;
}

}  // namespace

bool buildFontAtlas(const std::string& path, int size, bool antialiased, FontAtlas& out) {
    if (readBaked(path, size, antialiased, out)) return true;
    // Not in the page's data, nor fetched yet: ask for it, and make do.
    if (size <= kLargestBaked) fetchAtlas(bakedAtlasPath(path, size, antialiased));
    for (int s = size - 1; s >= kSmallestBaked; --s) {
        if (readBaked(path, s, antialiased, out)) {
            if (size <= kLargestBaked) out.wanted = size;
            return true;
        }
    }
    return false;
}

}  // namespace kit
