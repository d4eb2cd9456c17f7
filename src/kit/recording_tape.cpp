// The recording's text: a header, one line a frame, and the final summary.
// Reading checks every line before anything runs; a last line without its
// newline is the cut of a run that ended abruptly, not a fault.
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit/recording.h"

namespace kit::recording {
namespace {

constexpr const char* kMagic = "orrery-drift recording";

// How many numbers each kind of token carries; -1 for a file drop's names.
int valueCount(char kind) {
    switch (kind) {
        case 't':  // clock reading, ms
        case 'p':  // "is playing": 0 or 1
        case 'k':  // key pressed
        case 'r':  // key released
            return 1;
        case 's':  // window size sampled before an event or a frame
        case 'S':  // window size after a full-screen switch
        case 'm':  // mouse moved
        case 'z':  // window resized
            return 2;
        case 'd':  // mouse dragged: x, y, button
        case 'b':  // button pressed
        case 'u':  // button released
            return 3;
        case 'x':  // files dropped
            return -1;
        default:
            return 0;
    }
}

bool keepsPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("/._-~", c) != nullptr;
}

// File names travel percent-encoded, so a name never holds a space or comma.
std::string encodeName(const std::string& name) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (keepsPlain(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool decodeName(const std::string& text, std::string& name) {
    name.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        name += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(by, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

bool parseToken(std::string_view text, Token& token) {
    if (text.empty()) return false;
    token = Token{};
    token.kind = text[0];
    const int count = valueCount(token.kind);
    if (count == 0) return false;
    const std::string_view payload = text.substr(1);
    if (count < 0) {
        if (payload.empty()) return true;
        for (const std::string_view part : split(payload, ',')) {
            std::string name;
            if (part.empty() || !decodeName(std::string(part), name)) return false;
            token.files.push_back(name);
        }
        return true;
    }
    const auto parts = split(payload, ',');
    if (static_cast<int>(parts.size()) != count) return false;
    for (int i = 0; i < count; ++i) {
        if (!parseWhole(parts[static_cast<size_t>(i)], token.v[i])) return false;
    }
    switch (token.kind) {
        case 't':
            return token.v[0] >= 0;
        case 'p':
            return token.v[0] == 0 || token.v[0] == 1;
        case 's':
        case 'S':
        case 'z':
            return token.v[0] >= 0 && token.v[1] >= 0;
        default:
            return true;
    }
}

std::string shown(const std::string& line) {
    constexpr size_t kShown = 60;
    return "\"" + (line.size() > kShown ? line.substr(0, kShown) + "..." : line) + "\"";
}

}  // namespace

std::string formatFrame(const Frame& frame) {
    std::string line = std::to_string(frame.number);
    for (const Token& token : frame.tokens) {
        line += ' ';
        line += token.kind;
        const int count = valueCount(token.kind);
        if (count < 0) {
            for (size_t i = 0; i < token.files.size(); ++i) {
                if (i > 0) line += ',';
                line += encodeName(token.files[i]);
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (i > 0) line += ',';
            line += std::to_string(token.v[i]);
        }
    }
    return line;
}

bool readTape(std::istream& in, const std::string& source, Tape& tape, std::string& error) {
    tape = Tape{};
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        error = "recording \"" + source + "\": read error";
        return false;
    }
    const std::string text = all.str();
    // Whole lines only: what follows the last newline is a cut.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
        std::string line = text.substr(start, at - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const bool partialLast = start < text.size();

    auto fail = [&](size_t index, const std::string& what) {
        error = "recording \"" + source + "\" line " + std::to_string(index + 1) + ": " + what;
        return false;
    };
    if (lines.empty() && !partialLast) return fail(0, "the file is empty");
    if (lines.empty()) return fail(0, "not a recording of this game: " + shown(text.substr(start)));

    // The header: what the game is, the seed, the window.
    int version = 0;
    {
        const std::string& line = lines[0];
        const std::string prefix = std::string(kMagic) + " ";
        if (line.rfind(prefix, 0) != 0 || !parseWhole(std::string_view(line).substr(prefix.size()), version))
            return fail(0, "not a recording of this game: " + shown(line));
        if (version != kFormatVersion)
            return fail(0, "format version " + std::to_string(version) + " is not one this game reads (" +
                               std::to_string(kFormatVersion) + ")");
    }
    if (lines.size() < 3) {
        return fail(lines.size(), "the recording ends before its seed and window lines");
    }
    {
        const auto parts = split(lines[1], ' ');
        if (parts.size() != 2 || parts[0] != "seed" || !parseWhole(parts[1], tape.seed))
            return fail(1, "expected \"seed N\" (0 to 4294967295), got " + shown(lines[1]));
    }
    {
        const auto parts = split(lines[2], ' ');
        if (parts.size() != 4 || parts[0] != "window" || !parseWhole(parts[1], tape.width) ||
            !parseWhole(parts[2], tape.height) || tape.width <= 0 || tape.height <= 0 ||
            (parts[3] != "windowed" && parts[3] != "fullscreen"))
            return fail(2, "expected \"window WIDTH HEIGHT windowed|fullscreen\", got " + shown(lines[2]));
        tape.fullscreen = parts[3] == "fullscreen";
    }

    size_t index = 3;
    for (; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        if (line.rfind("summary ", 0) == 0) break;
        const auto parts = split(line, ' ');
        Frame frame;
        const int64_t expected = static_cast<int64_t>(tape.frames.size());
        if (!parseWhole(parts[0], frame.number) || frame.number != expected)
            return fail(index, "expected frame " + std::to_string(expected) + ", got " + shown(line));
        for (size_t i = 1; i < parts.size(); ++i) {
            Token token;
            if (!parseToken(parts[i], token))
                return fail(index, "frame " + std::to_string(expected) + " has a malformed value \"" +
                                       std::string(parts[i]) + "\"");
            frame.tokens.push_back(std::move(token));
        }
        tape.frames.push_back(std::move(frame));
    }
    if (tape.frames.empty() && index < lines.size())
        return fail(index, "the summary comes before the start-up line (frame 0)");
    if (index < lines.size()) {
        tape.summary = lines[index].substr(std::strlen("summary "));
        if (tape.summary.empty() || tape.summary.front() != '{' || tape.summary.back() != '}')
            return fail(index, "expected \"summary {...}\", got " + shown(lines[index]));
        if (index + 1 < lines.size()) return fail(index + 1, "nothing may follow the summary");
        if (partialLast) return fail(index + 1, "nothing may follow the summary");
    } else {
        if (tape.frames.empty()) return fail(index, "the recording holds no start-up line (frame 0)");
        tape.cutAfter = static_cast<int64_t>(tape.frames.size()) - 1;
    }
    return true;
}

bool loadTape(const std::string& path, Tape& tape, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read recording \"" + path + "\"";
        return false;
    }
    return readTape(file, path, tape, error);
}

}  // namespace kit::recording
