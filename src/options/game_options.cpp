// Reading the game's command line against its table of options. Values come
// as "--name VALUE" or "--name=VALUE"; anything unknown or malformed is
// refused with a message naming it.
#include "options/game_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/printable.h"
#include "options/game_name.h"

#ifndef ORRERY_VERSION
#error "ORRERY_VERSION must give the game's version"
#endif

namespace {

// Text from the command line is shown escaped: it may hold a terminal's
// control sequences.
std::string quoted(const std::string& text) { return kit::printable(text, 200); }

// Refuses only an empty name and then leaves the option as it was. An empty string in GameOptions
// can therefore stand for "not given", which the checks at the end of parseGameArgs rely on.
std::string takeFile(const char* option, const std::string& value, std::string& into) {
    if (value.empty()) return std::string("option ") + option + ": the file name is empty";
    into = value;
    return "";
}

// Only the text's letters are lowered, so the ending must be passed in lower case: "FLIGHT.MP4"
// matches ".mp4", but nothing with capitals would match ".MP4".
bool endsWithNoCase(const std::string& text, const std::string& ending) {
    // Without this check the start of the comparison would lie before the beginning of a shorter
    // text.
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Looks at what follows the last slash and wants at least one character before the ending:
// "clips/a.mp4" leaves "a.mp4", five characters, and passes, while "clips/.mp4" leaves just the
// four of the ending and is refused.
bool videoNameKnown(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return (base.size() > 4 && endsWithNoCase(base, ".mp4")) ||
           (base.size() > 5 && endsWithNoCase(base, ".webm"));
}

// The order here is the order of the lines in --help. A null value name marks a flag, which
// parseGameArgs calls with an empty value. The lambdas capture nothing, as they must to convert to
// the plain function pointer in GameOption.
const std::vector<GameOption> kOptions = {
    {"--seed", "N", "start in the galaxy of seed N, any 32-bit whole number",
     [](GameOptions& o, const std::string& v) -> std::string {
         // Parsed into a local first, so that a refused value leaves the optional seed unset.
         uint32_t seed = 0;
         if (!parseSeed(v, seed))
             return "option --seed: " + quoted(v) + " is not a whole number from -2147483648 to 4294967295";
         o.seed = seed;
         return "";
     }},
    {"--fullscreen", nullptr, "start in full screen this time (the kept setting stays)",
     [](GameOptions& o, const std::string&) -> std::string {
         o.fullscreen = true;
         return "";
     }},
    {"--mute", nullptr, "start silent this time (m brings the sound back; the kept setting stays)",
     [](GameOptions& o, const std::string&) -> std::string {
         o.mute = true;
         return "";
     }},
    {"--settings", "FILE", "keep the settings in FILE instead of ~/.config/orrery-drift/settings",
     [](GameOptions& o, const std::string& v) { return takeFile("--settings", v, o.settingsFile); }},
    {"--record", "FILE", "write a recording of the run to FILE as it plays",
     [](GameOptions& o, const std::string& v) { return takeFile("--record", v, o.recordFile); }},
    {"--replay", "FILE", "show the run recorded in FILE, in real time",
     [](GameOptions& o, const std::string& v) { return takeFile("--replay", v, o.replayFile); }},
    {"--frame-times", "FILE", "write a line per frame shown to FILE: ms since the last one, CPU ms spent",
     [](GameOptions& o, const std::string& v) { return takeFile("--frame-times", v, o.frameTimesFile); }},
    {"--video", "FILE",
     "with --replay: make a video of the run, FILE.mp4 (H.264, AAC) or FILE.webm (VP9, Opus)",
     [](GameOptions& o, const std::string& v) -> std::string {
         // The empty name is refused first, so the message about the ending always has a name to
         // quote.
         if (std::string problem = takeFile("--video", v, o.videoFile); !problem.empty()) return problem;
         if (!videoNameKnown(v)) return "option --video: " + quoted(v) + " does not end in .mp4 or .webm";
         return "";
     }},
    {"--video-size", "WxH", "the video's size in pixels, even numbers (default: the recorded window's)",
     [](GameOptions& o, const std::string& v) -> std::string {
         if (!parseVideoSize(v, o.videoWidth, o.videoHeight))
             return "option --video-size: " + quoted(v) + " is not WIDTHxHEIGHT in even numbers from " +
                    std::to_string(kVideoSideMin) + " to " + std::to_string(kVideoSideMax);
         return "";
     }},
    {"--quality", "Q",
     "the video's quality: draft (quickest), good (default) or best (smallest for its looks)",
     [](GameOptions& o, const std::string& v) -> std::string {
         if (v != "draft" && v != "good" && v != "best")
             return "option --quality: " + quoted(v) + " is not draft, good or best";
         o.quality = v;
         // The quality starts as "good", so the text alone cannot tell a typed "--quality good"
         // from the default. parseGameArgs needs to know, to refuse the option without --video.
         o.qualityGiven = true;
         return "";
     }},
    {"--video-max", "HOURS", "the longest video made, in hours (default 6): a longer one is refused",
     [](GameOptions& o, const std::string& v) -> std::string {
         constexpr double kMostHours = 1000;
         // strtod: the browser's C++ library reads no floating point with from_chars.
         char* end = nullptr;
         const double hours = v.empty() ? 0 : std::strtod(v.c_str(), &end);
         // strtod would also take leading spaces, a sign, "inf" and "nan"; asking for a digit or a
         // point first keeps them out. For an empty value this is false, so the null end pointer
         // is never compared below.
         const bool plain = !v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '.');
         // The whole text must be used up: "1.5" passes, while "1.5h" stops at the h and is
         // refused. So are 0 and 1000.5; exactly 1000 is allowed.
         if (!plain || end != v.c_str() + v.size() || !(hours > 0) || hours > kMostHours)
             return "option --video-max: " + quoted(v) + " is not a number of hours above 0 and at most 1000";
         o.videoMaxHours = hours;
         o.videoMaxGiven = true;
         return "";
     }},
    {"--video-frames", "DIR", "with --replay: write every frame as a PNG picture into the folder DIR",
     [](GameOptions& o, const std::string& v) { return takeFile("--video-frames", v, o.videoFramesDir); }},
    {"--help", nullptr, "show this text",
     [](GameOptions& o, const std::string&) -> std::string {
         o.help = true;
         return "";
     },
     "-h"},
    {"--version", nullptr, "show the game's version",
     [](GameOptions& o, const std::string&) -> std::string {
         o.version = true;
         return "";
     }},
};

// Matches whole names only, with no abbreviations. The alias is tested for null first because
// comparing a std::string with a null pointer is undefined. The pointer returned stays good for
// the run, as the table never changes.
const GameOption* find(const std::string& name) {
    for (const GameOption& option : kOptions)
        if (name == option.name || (option.alias != nullptr && name == option.alias)) return &option;
    return nullptr;
}

}  // namespace

const std::vector<GameOption>& gameOptionTable() { return kOptions; }

// Splits at the first x and reads each side on its own: "1280x720" gives 1280 and 720. In
// "16x16x16" the second side is "16x16", which stops at its x and is refused.
bool parseVideoSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const char* first, const char* last, int& into) {
        int value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // Refuses a side that is empty, too large for an int or followed by anything else.
        // from_chars skips no spaces and takes no plus sign, so "1280 x720" and "+1280x720" fail
        // here too.
        if (ec != std::errc() || end != last || first == last) return false;
        if (value < kVideoSideMin || value > kVideoSideMax || value % 2 != 0) return false;
        into = value;
        return true;
    };
    // Both sides go into locals first, so a bad height cannot leave a new width behind in the
    // caller's options.
    int w = 0, h = 0;
    if (!side(text.data(), text.data() + x, w) || !side(text.data() + x + 1, text.data() + text.size(), h))
        return false;
    width = w;
    height = h;
    return true;
}

bool parseSeed(const std::string& text, uint32_t& seed) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars reads a minus sign but not a plus, so a leading plus is stepped over here. A lone
    // "+" then leaves nothing to read and is refused.
    if (first != last && *first == '+') ++first;
    // 64 bits hold both the signed and the unsigned 32-bit range, so one parse serves for the two
    // and the limits are compared without wrapping.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // A number too long even for 64 bits is reported through ec and refused, not cut down.
    if (ec != std::errc() || end != last || first == last) return false;
    if (value < INT32_MIN || value > UINT32_MAX) return false;
    // A negative seed is the same 32 bits read unsigned.
    seed = static_cast<uint32_t>(value);
    return true;
}

// Works in two passes: each argument is looked up and applied in order, then the finished options
// are checked against each other, so the order they were typed in does not matter to those checks.
// A repeated option replaces its earlier value. The program's own name must not be in args, as
// element 0 is looked up like the rest.
GameArgs parseGameArgs(const std::vector<std::string>& args) {
    GameArgs result;
    GameOptions& o = result.options;
    // Options applied before the problem stay in the result, so a caller has to look at error
    // before using them.
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Only the first equals sign splits, so "--record=a=b" names the file "a=b". A short name
        // is never split: "-h=1" is looked up whole and is unknown.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const GameOption* option = find(name);
        if (option == nullptr) return fail("unknown option " + quoted(args[i]));
        // Tests for the sign and not for the text after it, so "--mute=" is refused as well.
        if (option->value == nullptr && inlineValue) return fail("option " + name + " takes no value");
        if (option->value != nullptr && !inlineValue) {
            if (i + 1 >= args.size())
                return fail("option " + name + " needs a value (" + option->value + ")");
            // The next argument is taken even when it begins with a dash, which is what lets
            // "--seed -5" work. Advancing i keeps it from being read as an option in the next
            // round.
            value = args[++i];
        }
        if (std::string problem = option->apply(o, value); !problem.empty()) return fail(problem);
    }
    // Help and version skip the checks on combinations, but a bad value or an unknown option has
    // already been refused above.
    if (o.help || o.version) return result;
    if (!o.recordFile.empty() && !o.replayFile.empty())
        return fail("options --record and --replay cannot be combined");
    // This asks whether a seed was given, not what it is, so "--seed 0" counts.
    if (!o.replayFile.empty() && o.seed)
        return fail("options --seed and --replay cannot be combined: the recording holds its seed");
    if (!o.replayFile.empty() && !o.settingsFile.empty())
        return fail("options --settings and --replay cannot be combined: a replay keeps no settings");
    if (!o.replayFile.empty() && o.fullscreen)
        return fail("options --fullscreen and --replay cannot be combined: a replay opens as the run did");
    const bool video = !o.videoFile.empty();
    if ((video || !o.videoFramesDir.empty()) && o.replayFile.empty())
        return fail(std::string("option ") + (video ? "--video" : "--video-frames") +
                    " needs --replay: a video is made of a recording");
    // Accepted sizes start at kVideoSideMin, so a width of 0 can only mean that none was given.
    // --video-frames does not satisfy these two options; they want --video itself.
    if (!video && (o.videoWidth != 0 || o.qualityGiven))
        return fail(std::string("option ") + (o.videoWidth != 0 ? "--video-size" : "--quality") +
                    " needs --video");
    // The length limit, unlike size and quality, also goes with --video-frames.
    if (o.videoMaxGiven && !video && o.videoFramesDir.empty())
        return fail("option --video-max needs --video or --video-frames");
    if ((video || !o.videoFramesDir.empty()) && !o.frameTimesFile.empty())
        return fail(
            "options --frame-times and --video cannot be combined: a video shows no frames on screen");
    return result;
}

// The option lines come from the table, so a new entry shows up here by itself; the text about
// keys and files below is written by hand.
std::string gameUsage() {
    std::string text =
        "Usage: orrery-drift [options]\n\n"
        "Fly a small craft through a generated galaxy with the mouse alone.\n\n"
        "Options:\n";
    for (const GameOption& option : kOptions) {
        std::string left = "  ";
        if (option.alias != nullptr) left += std::string(option.alias) + ", ";
        left += option.name;
        if (option.value != nullptr) left += std::string(" ") + option.value;
        // Help starts at column 22, or two spaces after a longer name: "  --seed N" is padded from
        // 10 characters to 22, and "  --video-frames DIR", with 20, just fits.
        left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
        text += left + option.help + "\n";
    }
    text +=
        "\nKeys (acting on release): the mouse steers, and so do the arrow keys (or\n"
        "the keypad's) while held: they move the pointer up to 120 pixels from the\n"
        "craft at 600 pixels a second, and back when let go; space begins again once\n"
        "the craft is destroyed; f and g switch full screen on and off; k lines the\n"
        "creatures up; l silences the music of the Areas to come. p pauses and goes\n"
        "on (so do losing the focus and a click); m mutes; - and = (or +, or the\n"
        "keypad's - and +) lower and raise the volume; F12 or Print saves a\n"
        "screenshot in the pictures folder; Esc quits. Volume, mute, full screen and\n"
        "whether losing the focus pauses are kept in\n"
        "$XDG_CONFIG_HOME/orrery-drift/settings (~/.config/... by default); replays\n"
        "never read or write them.\n"
        "\nThe same seed gives the same galaxy on every machine, so a seed is how\n"
        "to share a galaxy. A recording holds everything from outside that decided\n"
        "the run; --replay shows it again, the same to its last frame. --record FILE\n"
        "writes to FILE.part-NUMBER beside FILE and renames it to FILE when the run\n"
        "ends, so an existing FILE is replaced only by a finished recording; after a\n"
        "crash or a kill, FILE.part-NUMBER replays up to its last whole frame. With\n"
        "--record or --replay the game prints its final summary (JSON) on stdout at\n"
        "the end.\n"
        "--video makes a video of a recording offscreen, as fast as it can draw, with\n"
        "the run's sound: orrery-drift --replay flight.rec --video flight.mp4\n"
        "Exit status: 0 when the window closes or the video is written, 1 when nothing\n"
        "could be drawn or a replay did not end as recorded, 2 on a bad command line,\n"
        "recording or output file.\n";
    return text;
}

std::string gameVersion() { return std::string(kGameName) + " " + ORRERY_VERSION + "\n"; }
