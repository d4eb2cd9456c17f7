// Bakes the font atlases of the browser build with the desktop's FreeType:
// every TrueType file given, at every size given, into "<font>.<size>.atlas"
// in the output folder.
// Usage: fontbake <out-dir> <font.ttf> <sizes> [<font.ttf> <sizes> ...]
//        sizes: a list of numbers and ranges, such as "13" or "8-64,72"
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/font_atlas.h"

namespace {

// "8-64,72" -> 8, 9, ..., 64, 72; empty on a malformed list.
std::vector<int> parseSizes(const std::string& text) {
    std::vector<int> sizes;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        const size_t dash = part.find('-');
        try {
            const int from = std::stoi(part.substr(0, dash));
            const int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
            if (from < 1 || to < from || to > 512) return {};
            for (int s = from; s <= to; ++s) sizes.push_back(s);
        } catch (...) {
            return {};
        }
        at = comma + 1;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: fontbake <out-dir> <font.ttf> <sizes> [<font.ttf> <sizes> ...]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string font = argv[i];
        const std::vector<int> sizes = parseSizes(argv[i + 1]);
        if (sizes.empty()) {
            std::fprintf(stderr, "fontbake: bad size list \"%s\"\n", argv[i + 1]);
            return 2;
        }
        const std::string name = std::filesystem::path(font).filename().string();
        for (const int size : sizes) {
            kit::FontAtlas atlas;
            if (!kit::buildFontAtlas(font, size, true, atlas)) {
                std::fprintf(stderr, "fontbake: cannot rasterise %s at %d\n", font.c_str(), size);
                return 1;
            }
            const std::string path = kit::bakedAtlasPath((out / name).string(), size, true);
            if (!kit::writeFontAtlas(path, atlas)) {
                std::fprintf(stderr, "fontbake: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
