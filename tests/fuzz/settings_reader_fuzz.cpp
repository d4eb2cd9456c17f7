// libFuzzer target: the settings reader and its rewrite, on any bytes. What
// cannot be read is named in one short line with no control byte in it; a
// rewrite reads back as the settings written, keeps every line the game does
// not own, and changes nothing when written again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/settings.h"

namespace {

// The lines that are no setting of the game's: not `key = value` with one
// of its keys, in order.
std::string othersOf(std::string_view text) {
    static const char* const kOwn[] = {"volume", "mute", "fullscreen", "pause-on-focus-loss",
                                       "controls-card-shown"};
    std::string out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view whole = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string_view line = whole;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        bool own = false;
        const size_t eq = line.find('=');
        if (!line.empty() && line.front() != '#' && eq != std::string_view::npos) {
            std::string_view key = line.substr(0, eq);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\r'))
                key.remove_suffix(1);
            for (const char* o : kOwn) own = own || key == o;
        }
        if (!own) {
            out.append(whole);
            out += '\n';
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const Settings read = parseSettings(text, problem);
    if (problem.size() > 200) __builtin_trap();
    for (const char c : problem) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    }
    Settings changed = read;
    changed.volume = read.volume == 100 ? 0 : read.volume + 10;
    changed.muted = !read.muted;
    changed.controlsCardShown = !read.controlsCardShown;
    const std::string written = updateSettingsText(text, changed);
    std::string again;
    if (!(parseSettings(written, again) == changed)) __builtin_trap();
    if (updateSettingsText(written, changed) != written) __builtin_trap();
    // Empty text gets the heading line, a line of the game's own.
    if (!text.empty() && othersOf(written) != othersOf(text)) __builtin_trap();
    return 0;
}
