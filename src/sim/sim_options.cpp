// Parsing the headless runner's command line and pointer paths. Every number
// must be whole and in range; anything else is refused with a message that
// names the culprit.
#include "sim/sim_options.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "kit/printable.h"
#include "kit/recording.h"
#include "options/game_options.h"

namespace {

// Turns the command line into a SimOptions and a pointer file into a list of moves, refusing bad
// input with a message instead of guessing. parseSimArgs reads the arguments in one pass, then
// checks the combinations that need all of them. loadPointerPath checks the file itself before
// opening it and hands the stream to readPointerPath, which takes it line by line through
// nextPointerLine. Both routes share parseNumber, so numbers follow the same rules in each, and
// both stop at the first error.
constexpr size_t kMaxPointerLine = 4096;

// The type of value sets the range: from_chars reports an overflow, and a minus sign for an
// unsigned type, as an error. The whole text must be used up, so "12x" and "12 " fail. "12x" has
// by then stored 12 in value, so callers must not use value after a false return.
template <typename T>
bool parseNumber(const std::string& text, T& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign, so one is stepped over here; a lone "+" leaves nothing to
    // read and fails.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

// A single character stands for itself, digits included: "5" gives 53, the code of that character,
// while "05" is read as a number and gives 5. An empty text reaches parseNumber and fails there.
bool parseKey(const std::string& text, int& key) {
    if (text == "space") {
        key = ' ';
        return true;
    }
    if (text.size() == 1) {
        // Through unsigned char, so a byte above 127 gives a positive code where char is signed.
        key = static_cast<unsigned char>(text[0]);
        return true;
    }
    // Two or more digits: a key code as the kit delivers it.
    return parseNumber(text, key) && key >= 0;
}

std::string quoted(const std::string& text) { return kit::printable(text, 200); }

// A run's clock, in whole milliseconds, stays within what a recording may
// hold: the runner writes nothing the game would refuse to replay.
constexpr double kMaxClockMs = static_cast<double>(kit::recording::kMaxClockMs);

}  // namespace

// An empty error in the result means success; after a failure the options hold whatever was read
// before it. A repeated option overwrites its earlier value, except --key, which adds to a list.
// --help does not end the parsing, so a bad option after it is still reported.
SimArgs parseSimArgs(const std::vector<std::string>& args) {
    SimArgs result;
    SimOptions& o = result.options;
    // Returns a copy of result with the error set, so each check can refuse in one return
    // statement.
    auto fail = [&result](const std::string& message) {
        result.error = message;
        return result;
    };

    // Holds the names seen, not the values, so that the --replay check below also catches an
    // option given with its default value, such as --frames 600.
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Splits at the first equals sign, so --pointer=a=b names the file "a=b". A single-dash
        // name is not split: -h=1 stays whole and ends as an unknown option.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        // Takes the inline value, even an empty one, or else the next argument, moving i so that
        // the loop does not read it again as an option. The argument may start with a dash, which
        // lets --seed -5 work.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const bool flag = name == "--help" || name == "-h" || name == "--bodies" || name == "--pretty" ||
                          name == "--draws" || name == "--sounds";
        // Without this, --pretty=0 would turn pretty on, as the flag branches do not look at the
        // value.
        if (flag && hasInlineValue) return fail("option " + name + " takes no value");
        given.insert(name);

        if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--bodies") {
            o.bodies = true;
        } else if (name == "--pretty") {
            o.pretty = true;
        } else if (name == "--draws") {
            o.draws = true;
        } else if (name == "--sounds") {
            o.sounds = true;
        } else if (name == "--seed") {
            if (!takeValue()) return fail("option --seed needs a value");
            // Not parseNumber, which would refuse every negative number for the unsigned seed
            // field.
            if (!parseSeed(value, o.seed))
                return fail("option --seed: " + quoted(value) +
                            " is not a whole number from -2147483648 to 4294967295");
        } else if (name == "--frames") {
            if (!takeValue()) return fail("option --frames needs a value");
            if (!parseNumber(value, o.frames) || o.frames < 0)
                return fail("option --frames: " + quoted(value) + " is not a whole number of 0 or more");
        } else if (name == "--frame-ms") {
            if (!takeValue()) return fail("option --frame-ms needs a value");
            // from_chars also reads "nan" and "inf" for a double. NaN fails both range comparisons
            // and would slip past them, so isfinite has to be asked.
            if (!parseNumber(value, o.frameMs) || !std::isfinite(o.frameMs) || o.frameMs <= 0 ||
                o.frameMs > kMaxClockMs)
                return fail("option --frame-ms: " + quoted(value) + " is not a number above 0 and at most " +
                            std::to_string(kit::recording::kMaxClockMs));
        } else if (name == "--pointer") {
            if (!takeValue()) return fail("option --pointer needs a file name");
            if (value.empty()) return fail("option --pointer: the file name is empty");
            o.pointerFile = value;
        } else if (name == "--wander") {
            if (!takeValue()) return fail("option --wander needs a seed");
            if (!parseNumber(value, o.wanderSeed))
                return fail("option --wander: " + quoted(value) +
                            " is not a whole number from 0 to 4294967295");
            // A flag of its own, since every seed, 0 included, is a valid one.
            o.wander = true;
        } else if (name == "--key") {
            if (!takeValue()) return fail("option --key needs FRAME:KEY");
            const size_t colon = value.find(':');
            KeyRelease release;
            // The missing colon is tested first, because the substr calls rely on its position.
            // The split is at the first colon, so "10::" releases the colon key before frame 10,
            // and "12:5" gives frame 12 and key 53.
            if (colon == std::string::npos || !parseNumber(value.substr(0, colon), release.frame) ||
                release.frame < 0 || !parseKey(value.substr(colon + 1), release.key) ||
                release.key > kit::recording::kMaxKeyCode)
                return fail("option --key: " + quoted(value) +
                            " is not FRAME:KEY (a frame of 0 or more, and one character, \"space\" or a key "
                            "code up to " +
                            std::to_string(kit::recording::kMaxKeyCode) + ")");
            o.keys.push_back(release);
        } else if (name == "--replay") {
            if (!takeValue()) return fail("option --replay needs a file name");
            if (value.empty()) return fail("option --replay: the file name is empty");
            o.replayFile = value;
        } else if (name == "--record") {
            if (!takeValue()) return fail("option --record needs a file name");
            if (value.empty()) return fail("option --record: the file name is empty");
            o.recordFile = value;
        } else if (name == "--every") {
            if (!takeValue()) return fail("option --every needs a value");
            // 0 is the default, meaning a summary only at the end, and cannot be asked for by
            // hand.
            if (!parseNumber(value, o.every) || o.every < 1)
                return fail("option --every: " + quoted(value) + " is not a whole number of 1 or more");
        } else {
            // Quotes the argument as typed, with any inline value; i still points at it, as no
            // value was taken.
            return fail("unknown option " + quoted(args[i]) + " (try --help)");
        }
    }
    // The combinations are checked after the loop, so the order of the options does not matter.
    if (o.wander && !o.pointerFile.empty()) return fail("options --pointer and --wander cannot be combined");
    // Multiplied as doubles, since a large frame count could overflow an integer product. The
    // defaults give 600 frames of 1000/60 ms, a clock of 10000 ms.
    if (static_cast<double>(o.frames) * o.frameMs > kMaxClockMs)
        return fail("options --frames and --frame-ms: the run's clock would pass " +
                    std::to_string(kit::recording::kMaxClockMs) + " ms, more than a recording holds");
    if (!o.replayFile.empty()) {
        // A recording holds its own seed, pace and input.
        for (const char* other :
             {"--seed", "--frames", "--frame-ms", "--pointer", "--wander", "--key", "--record"}) {
            // Options that only shape the output, such as --every, --bodies and --pretty, are not
            // in the list and go with a replay.
            if (given.contains(other))
                return fail(std::string("options --replay and ") + other + " cannot be combined");
        }
    }
    return result;
}

// One line of at most kMaxPointerLine bytes; false at the end of the input or
// at a longer line (tooLong set).
bool nextPointerLine(std::streambuf& in, std::string& line, bool& tooLong) {
    line.clear();
    // The result of sbumpc is kept in its wider type, so a byte of 255 is not mistaken for the end
    // of the input.
    for (auto c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly 4096 bytes passes and the next byte
        // trips it. The line keeps its first 4096 bytes for the error message.
        if (line.size() >= kMaxPointerLine) {
            tooLong = true;
            return false;
        }
        line += static_cast<char>(c);
    }
    // A last line without a newline still counts; the call after it finds nothing and returns
    // false.
    return !line.empty();
}

// Adds to moves without clearing it, and moves from lines before a bad one stay there, so callers
// should drop the list on false. The moves keep file order; sorting by frame is left to the run.
bool readPointerPath(std::istream& in, const std::string& source, std::vector<PointerMove>& moves,
                     std::string& error) {
    std::string line;
    bool tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    int64_t number = 1;
    // The number goes up for skipped lines too, so messages match what an editor shows. When a
    // line is too long the loop ends before the step, leaving number at that line.
    for (; buffer != nullptr && nextPointerLine(*buffer, line, tooLong); ++number) {
        // Lines ending in a carriage return and newline are accepted; the return would otherwise
        // make an empty line look like a bad one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;

        std::istringstream fields(line);
        std::string frame, x, y, extra;
        fields >> frame >> x >> y;
        PointerMove move;
        constexpr int kSide = kit::recording::kMaxPointer;
        // A y that is not empty proves there are three fields, and a fourth is refused. A #
        // therefore starts a comment only as the first mark on a line: "10 5 7 # note" is an
        // error.
        const bool good = !y.empty() && !(fields >> extra) && parseNumber(frame, move.frame) &&
                          move.frame >= 0 && parseNumber(x, move.x) && parseNumber(y, move.y) &&
                          std::abs(move.x) <= kSide && std::abs(move.y) <= kSide;
        if (!good) {
            error = "pointer file " + kit::printable(source, 200) + " line " + std::to_string(number) +
                    ": expected \"frame x y\" (whole numbers, frame 0 or more, x and y from -" +
                    std::to_string(kSide) + " to " + std::to_string(kSide) + "), got " + kit::printable(line);
            return false;
        }
        moves.push_back(move);
    }
    // nextPointerLine returns false both at the end and at a line too long; only tooLong tells
    // them apart.
    if (tooLong) {
        error = "pointer file " + kit::printable(source, 200) + " line " + std::to_string(number) +
                ": longer than " + std::to_string(kMaxPointerLine) + " bytes, " + kit::printable(line);
        return false;
    }
    if (buffer == nullptr || in.bad()) {
        error = "pointer file " + quoted(source) + ": read error";
        return false;
    }
    return true;
}

bool loadPointerPath(const std::string& path, std::vector<PointerMove>& moves, std::string& error) {
    // Opening a pipe would wait for a writer; reading a device may not end.
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read pointer file " + kit::printable(path, 200) + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read pointer file " + kit::printable(path, 200) + " (not a regular file)";
        return false;
    }
    // The recording's bound: a path is at most one move a frame, as a recording's pointer is.
    if (static_cast<uint64_t>(info.st_size) > kit::recording::kMaxFileBytes) {
        error = "pointer file " + kit::printable(path, 200) + " is " + std::to_string(info.st_size >> 20) +
                " MB, more than the " + std::to_string(kit::recording::kMaxFileBytes >> 20) +
                " MB a recording may hold";
        return false;
    }
    std::ifstream file(path);
    // A file that passed the checks can still fail to open, for instance for want of read
    // permission.
    if (!file) {
        error = "cannot read pointer file " + kit::printable(path, 200);
        return false;
    }
    // The path goes along as the source name, so errors about a line also name the file.
    return readPointerPath(file, path, moves, error);
}

// The text is kept by hand: a new option, default or limit in parseSimArgs or SimOptions has to be
// written here too.
std::string simUsage() {
    // The text starts right after the parenthesis so that no blank line is printed first. A
    // closing parenthesis followed at once by a double quote would end the literal early.
    return R"(Usage: sim [options]

Runs the game headless on a virtual clock and prints JSON summaries of its
state, one object per line: every N frames with --every, and at the end.
The same options always give the same output.

Options:
  --seed N         start-up seed of the game's random sequence (default 1)
  --frames N       frames to run (default 600, ten seconds)
  --frame-ms MS    virtual milliseconds per frame (default 16.666..., 60 fps)
  --pointer FILE   pointer path: lines "frame x y"; the mouse moves to (x, y)
                   just before that frame; blank lines and # comments skipped
  --wander SEED    a built-in wandering pointer with its own seed
  --key FRAME:KEY  release KEY just before FRAME: one character (f, g, k, l,
                   or p, which pauses and goes on), "space", or a key code of
                   two or more digits; repeatable. A paused run's frames run
                   nothing, and the wandering pointer waits with the game
  --replay FILE    replay a recording the game made with --record; the last
                   summary equals the one the recording ends with
  --record FILE    write the run as a recording, for the game's --replay
                   (and --video) or sim's own --replay
  --every N        also print a summary after every N frames
  --bodies         list every Body with all its fields in each summary
  --draws          add "drawsHash" to each summary: a hash of every draw call
                   of that frame, in order, with all its values
  --sounds         add "soundsHash" to each summary: a hash of every sound
                   operation since the start (load, play, stop, unload,
                   volume, looping, multi-play, speed), in order, with the
                   player, file and value of each
  --pretty         indent the JSON
  --help           show this text

Frames count from 1; events for frame 0 come before the first frame.
Exit status: 0 when the run completes, 1 when a replay ends otherwise than
its recording, 2 on a bad option, pointer file or recording (with a message
on stderr and nothing on stdout).
)";
}
