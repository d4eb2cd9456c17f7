// The settings' text: read by lines with every value checked, and written
// back with only the game's own lines changed.
#include <charconv>

#include "kit/printable.h"
#include "shell/settings.h"

namespace {

// Stands in for an empty kept text. The leading # makes the parser skip it, and the line end lets
// the first setting start on a line of its own.
constexpr const char* kHeading = "# orrery-drift settings: key = value, written by the game\n";

// The result is a view into the caller's text, so it lives no longer than that text. A carriage
// return is cut only at the back, where CR LF line ends leave one.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Only the exact lower-case words count. On anything else the target keeps its value, so a bad
// line leaves the setting as it was.
bool readFlag(std::string_view value, bool& into) {
    if (value == "yes") {
        into = true;
        return true;
    }
    if (value == "no") {
        into = false;
        return true;
    }
    return false;
}

bool readVolume(std::string_view value, int& into) {
    int v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The number must fill the whole value: "50%" parses as 50 but stops before the percent sign,
    // so it is refused.
    if (ec != std::errc() || end != value.data() + value.size() || value.empty()) return false;
    // Keeps the volume on the steps of ten that the volume keys move by: 70 passes, 75 and 110 do
    // not.
    if (v < 0 || v > 100 || v % 10 != 0) return false;
    into = v;
    return true;
}

const char* flag(bool on) { return on ? "yes" : "no"; }

}  // namespace

bool operator==(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.muted == b.muted && a.fullscreen == b.fullscreen &&
           a.pauseOnFocusLoss == b.pauseOnFocusLoss && a.controlsCardShown == b.controlsCardShown;
}

// A bad line costs only itself, and reading goes on. Where a key is repeated, the last readable
// value wins. An unknown key is passed over without a problem.
Settings parseSettings(std::string_view text, std::string& problem) {
    Settings s;
    problem.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Without the npos case, end + 1 would wrap to 0 and the last line would be read forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        bool good = eq != std::string_view::npos;
        if (good) {
            const std::string_view key = trim(line.substr(0, eq));
            const std::string_view value = trim(line.substr(eq + 1));
            if (key == "volume") {
                good = readVolume(value, s.volume);
            } else if (key == "mute") {
                good = readFlag(value, s.muted);
            } else if (key == "fullscreen") {
                good = readFlag(value, s.fullscreen);
            } else if (key == "pause-on-focus-loss") {
                good = readFlag(value, s.pauseOnFocusLoss);
            } else if (key == "controls-card-shown") {
                good = readFlag(value, s.controlsCardShown);
            }
        }
        // Only the first bad line is reported; the count includes blank lines and comments, so it
        // matches an editor's.
        if (!good && problem.empty())
            problem =
                "line " + std::to_string(lineNumber) + " " + kit::printable(line, 40) + " cannot be read";
    }
    return s;
}

std::string formatSettings(const Settings& s) { return updateSettingsText(kHeading, s); }

std::string updateSettingsText(std::string_view kept, const Settings& s) {
    struct Own {
        const char* key;
        std::string value;
        bool written = false;
    };
    Own own[] = {
        {"volume", std::to_string(s.volume)},
        {"mute", flag(s.muted)},
        {"fullscreen", flag(s.fullscreen)},
        {"pause-on-focus-loss", flag(s.pauseOnFocusLoss)},
        {"controls-card-shown", flag(s.controlsCardShown)},
    };
    if (kept.empty()) kept = kHeading;
    std::string out;
    while (!kept.empty()) {
        const size_t end = kept.find('\n');
        const std::string_view whole = kept.substr(0, end);
        kept = end == std::string_view::npos ? std::string_view() : kept.substr(end + 1);
        const std::string_view line = trim(whole);
        // Comments and blank lines count as having no equals sign, so a commented-out setting is
        // never taken for a live one.
        const size_t eq = line.empty() || line.front() == '#' ? std::string_view::npos : line.find('=');
        Own* mine = nullptr;
        if (eq != std::string_view::npos) {
            for (Own& o : own) {
                if (trim(line.substr(0, eq)) == o.key) mine = &o;
            }
        }
        if (mine == nullptr) {
            // The untrimmed line goes back, so its indentation and any carriage return survive.
            out.append(whole);
            out += '\n';
        } else if (!mine->written) {
            // Later copies of the key are dropped: the parser lets the last one win, so an old
            // copy left below would override the new value.
            mine->written = true;
            out += std::string(mine->key) + " = " + mine->value;
            // A file written with CR LF line ends keeps them.
            if (!whole.empty() && whole.back() == '\r') out += '\r';
            out += '\n';
        }
    }
    // Keys the kept text lacked follow in table order. Every line above was ended, even an unended
    // last one, so none of these joins it.
    for (const Own& o : own) {
        if (!o.written) out += std::string(o.key) + " = " + o.value + "\n";
    }
    return out;
}
