// The recording's text: a header, one line a frame, and the final summary.
// Reading takes a line at a time within fixed bounds and checks every line
// before anything runs; a last line without its newline is the cut of a run
// that ended abruptly, not a fault.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "kit/printable.h"
#include "kit/recording.h"

namespace kit::recording {
namespace {

// The first line must be this text, one space and the version number, as in "orrery-drift
// recording 2".
constexpr const char* kMagic = "orrery-drift recording";
constexpr int64_t kSide = kMaxWindowSide;
constexpr int64_t kPointer = kMaxPointer;

// The format's kinds of value. Window sizes may be 0 mid-run: some systems
// report a minimised window so.
const TokenKind kKinds[] = {
    {'t', 1, {0}, {kMaxClockMs}, false, "a clock reading (ms, never decreasing)"},
    {'p', 1, {0}, {1}, false, "an \"is playing\" answer (0 or 1)"},
    {'s', 2, {0, 0}, {kSide, kSide}, false, "a window size"},
    {'S', 2, {0, 0}, {kSide, kSide}, false, "a window size after a full-screen switch"},
    {'k', 1, {0}, {kMaxKeyCode}, true, "a key press"},
    {'r', 1, {0}, {kMaxKeyCode}, true, "a key release"},
    {'m', 2, {-kPointer, -kPointer}, {kPointer, kPointer}, true, "a pointer move"},
    {'d', 3, {-kPointer, -kPointer, 0}, {kPointer, kPointer, 7}, true, "a pointer drag"},
    {'b', 3, {-kPointer, -kPointer, 0}, {kPointer, kPointer, 7}, true, "a button press"},
    {'u', 3, {-kPointer, -kPointer, 0}, {kPointer, kPointer, 7}, true, "a button release"},
    {'z', 2, {0, 0}, {kSide, kSide}, true, "a window resize"},
    {'P', 1, {0}, {kMaxClockMs}, true, "a paused stretch (ms)"},
    {'V', 2, {0, 0}, {kMaxLevel, 1}, true, "the master level (0 to 100) and mute (0 or 1)"},
    // Older recordings hold dropped files' names; the game never used them.
    {'x', -1, {0}, {0}, true, "dropped files"},
};

// Succeeds when the number fills the whole text: no spaces, no plus sign, nothing after it, and
// within T's range. A false return may still have written value, since "12a" stores 12 before the
// leftover letter is noticed, so callers drop the value on failure.
template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

// Splits at each separator; empty parts are kept, so a doubled separator is
// found as a fault.
template <typename Each>
void forEachPart(std::string_view text, char by, Each&& each) {
    // Calls back once more than there are separators: "a,,b" gives "a", "" and "b", and an empty
    // text gives one empty part. There is no early stop, so a callback that has met a fault must
    // ignore the rest itself.
    size_t start = 0;
    while (true) {
        const size_t at = text.find(by, start);
        each(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return;
        start = at + 1;
    }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A dropped file's name as older builds wrote it: plain characters and %XX.
bool isEncodedName(std::string_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: for "%4", i + 2 is 2 and the size is 2, so it
            // is refused.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr("/._-~", c) == nullptr) {
            return false;
        }
    }
    return true;
}

// The two failures are kept apart so that an out-of-bounds message can name the kind and its
// limits, which takes a known letter.
enum class Parsed { Good, Malformed, OutOfBounds };

Parsed parseToken(std::string_view text, Token& token) {
    if (text.empty()) return Parsed::Malformed;
    // Starts from zeroed bits, because set() changes one field and keeps the others; the kind must
    // be in place before the first set(), as it chooses the layout.
    token = Token{};
    token.kind = text[0];
    const TokenKind* kind = tokenKind(token.kind);
    if (kind == nullptr) return Parsed::Malformed;
    const std::string_view payload = text.substr(1);
    // Names are checked for form and then left out of the token, which has no room for them. A
    // bare "x" with no names is accepted.
    if (kind->count < 0) {
        bool good = true;
        if (!payload.empty())
            forEachPart(payload, ',', [&good](std::string_view n) { good &= isEncodedName(n); });
        return good ? Parsed::Good : Parsed::Malformed;
    }
    int count = 0;
    bool good = true;
    int64_t numbers[3] = {0, 0, 0};
    // Counting goes on past the kind's own count while storing stops there, so surplus numbers
    // never write beyond the array and still show in the comparison below. "m1,2,3" counts 3
    // against 2 and is malformed; a bare "t" yields one empty part, which fails to parse.
    forEachPart(payload, ',', [&](std::string_view part) {
        if (count < kind->count) good &= parseWhole(part, numbers[count]);
        ++count;
    });
    if (!good || count != kind->count) return Parsed::Malformed;
    for (int i = 0; i < count; ++i) {
        // Tested on the full number before packing, because set() would quietly clamp it.
        // "s20000,5" stops here, 20000 being above 16384.
        if (numbers[i] < kind->low[i] || numbers[i] > kind->high[i]) return Parsed::OutOfBounds;
        token.set(i, numbers[i]);
    }
    return Parsed::Good;
}

// For messages: the master level's row becomes "0 to 100, 0 to 1".
std::string boundsOf(const TokenKind& kind) {
    std::string text;
    for (int i = 0; i < kind.count; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(kind.low[i]) + " to " + std::to_string(kind.high[i]);
    }
    return text;
}

// One line of the file, read a byte at a time from the stream's buffer so
// that nothing longer than the bound is ever held.
// What holding a frame's values costs beyond them: the allocator's own bytes.
constexpr uint64_t kPerAllocation = 16;
// Below this, any recording's frames are held, however short the file.
constexpr uint64_t kHeldAlways = uint64_t{1} << 20;

// Cut means the stream ended before a newline. Whether bytes came before the end is told by the
// line being empty or not.
enum class LineEnd { Newline, Cut, TooLong };

LineEnd nextLine(std::streambuf& in, std::string& line, uint64_t& bytesRead) {
    line.clear();
    while (true) {
        const auto c = in.sbumpc();
        if (c == std::char_traits<char>::eof()) return LineEnd::Cut;
        // Counts line ends too, so the total can be compared with the file limit and used as the
        // file's size in the memory limit.
        ++bytesRead;
        if (c == '\n') {
            // Lines ending in CR LF are read like plain ones; one CR is dropped.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return LineEnd::Newline;
        }
        // Tested after the newline and before appending, so a line of exactly kMaxLineBytes passes
        // and the first byte beyond it ends the reading. That byte is already consumed, so the
        // caller cannot resume the line.
        if (line.size() >= kMaxLineBytes) return LineEnd::TooLong;
        line += static_cast<char>(c);
    }
}

// Reads the lines of one recording, naming the line of any fault.
class TapeReader {
public:
    // Dereferences the stream's buffer, so readTape rules out a null one first. The arguments are
    // held by reference and must outlive the reader.
    TapeReader(std::istream& in, const std::string& source, Tape& tape, std::string& error)
        : in_(*in.rdbuf()), source_(source), tape_(tape), error_(error) {}

    bool read() {
        // Nothing from an earlier use of the tape survives. After a failure it may hold what was
        // read before the fault, so the result must be checked before the tape is used.
        tape_ = Tape{};
        if (!header()) return false;
        while (true) {
            const LineEnd end = next();
            if (end == LineEnd::TooLong) return tooLong();
            // Counted here as well as in loadTape, since readTape accepts streams whose size
            // nobody has checked.
            if (bytesRead_ > kMaxFileBytes)
                return fail("the recording goes on past " + std::to_string(kMaxFileBytes >> 20) + " MB");
            // The unfinished line is dropped even if it would parse: "12 t34" may be the start of
            // "12 t345". A summary without its newline is dropped likewise, and the tape then
            // counts as cut short.
            if (end == LineEnd::Cut) break;
            if (line_.rfind("summary ", 0) == 0) return summary();
            if (!frame()) return false;
        }
        if (tape_.frames.empty()) return fail("the recording holds no start-up line (frame 0)");
        // Frames are numbered from 0 without gaps, so three frames give 2. The summary path
        // returns earlier and leaves -1, the mark of a complete recording.
        tape_.cutAfter = static_cast<int64_t>(tape_.frames.size()) - 1;
        return true;
    }

private:
    LineEnd next() {
        ++number_;
        return nextLine(in_, line_, bytesRead_);
    }

    // Always returns false, so a check can report and leave in one statement. Callers pass text
    // from the file through printable before it gets here.
    bool fail(const std::string& what) {
        error_ = "recording " + printable(source_, 200) + " line " + std::to_string(number_) + ": " + what;
        return false;
    }

    bool tooLong() {
        return fail("a line longer than " + std::to_string(kMaxLineBytes >> 10) + " KB, " + printable(line_));
    }

    // What the game is, the seed, the window.
    bool header() {
        // A cut is a fault throughout the header, unlike among the frames: without the seed and
        // the window there is no start to replay.
        LineEnd end = next();
        if (end == LineEnd::TooLong || (end == LineEnd::Cut && !line_.empty()) ||
            line_.rfind(std::string(kMagic) + " ", 0) != 0)
            return fail(end == LineEnd::Cut && line_.empty()
                            ? "the file is empty"
                            : "not a recording of this game: " + printable(line_));
        int version = 0;
        // The prefix test above has proved that the text and its space are there, so the offset
        // lies within the line or at its end.
        if (!parseWhole(std::string_view(line_).substr(std::strlen(kMagic) + 1), version))
            return fail("not a recording of this game: " + printable(line_));
        // The version is checked and not kept; the lines after it are read the same way for each
        // accepted version.
        if (version < 1 || version > kFormatVersion)
            return fail("format version " + std::to_string(version) + " is not one this game reads (1 to " +
                        std::to_string(kFormatVersion) + ")");

        if (next() != LineEnd::Newline) return fail("the recording ends before its seed and window lines");
        {
            // One slot more than the line needs: "seed 5 x" then counts 3 parts and is refused,
            // where two slots would hide the extra one. The seed is a uint32_t, so parsing itself
            // refuses a minus sign and numbers above 4294967295.
            std::string_view parts[3];
            if (split(line_, parts) != 2 || parts[0] != "seed" || !parseWhole(parts[1], tape_.seed))
                return fail("expected \"seed N\" (0 to 4294967295), got " + printable(line_));
        }
        if (next() != LineEnd::Newline) return fail("the recording ends before its window line");
        // Four parts are expected; the fifth slot reveals a surplus.
        std::string_view parts[5];
        const bool good = split(line_, parts) == 4 && parts[0] == "window" &&
                          parseWhole(parts[1], tape_.width) && parseWhole(parts[2], tape_.height) &&
                          (parts[3] == "windowed" || parts[3] == "fullscreen");
        if (!good)
            return fail("expected \"window WIDTH HEIGHT windowed|fullscreen\", got " + printable(line_));
        // The opening window must be at least 1 pixel each way, while the sizes inside frames may
        // be 0.
        if (tape_.width < 1 || tape_.width > kMaxWindowSide || tape_.height < 1 ||
            tape_.height > kMaxWindowSide)
            return fail("the window " + printable(line_) + " is not 1 to " + std::to_string(kMaxWindowSide) +
                        " pixels each way");
        tape_.fullscreen = parts[3] == "fullscreen";
        return true;
    }

    // Splits at single spaces into at most N parts; returns how many there
    // were (N when there were more).
    template <size_t N>
    static size_t split(std::string_view text, std::string_view (&parts)[N]) {
        // Empty parts count, so a doubled space as in "seed  5" gives 3 parts and the line is
        // refused.
        size_t count = 0;
        forEachPart(text, ' ', [&](std::string_view part) {
            if (count < N) parts[count] = part;
            if (count < N) ++count;
        });
        return count;
    }

    bool frame() {
        // The count of frames so far is the number the next must carry, so a missing, repeated or
        // reordered line is caught at once.
        const int64_t expected = static_cast<int64_t>(tape_.frames.size());
        Frame frame;
        bool first = true;
        bool good = true;
        forEachPart(line_, ' ', [&](std::string_view part) {
            // Skips the remaining parts after a fault, so the first message is not overwritten by
            // a later one.
            if (!good) return;
            if (first) {
                first = false;
                good = parseWhole(part, frame.number) && frame.number == expected;
                if (!good) fail("expected frame " + std::to_string(expected) + ", got " + printable(line_));
                return;
            }
            good = token(part, expected, frame);
        });
        if (!good) return false;
        // Held at its size: a frame's values are kept for the whole replay.
        frame.tokens.shrink_to_fit();
        // With a Frame of 32 bytes, ten values count as 32 + 10 * 9 + 16 = 138 bytes. A frame
        // without values has no block of its own to pay for.
        held_ +=
            sizeof(Frame) + frame.tokens.size() * sizeof(Token) + (frame.tokens.empty() ? 0 : kPerAllocation);
        // The limit tied to bytes read catches files of nearly empty frames: "1234" and its
        // newline are 5 bytes and allow 20, against 32 or so held, and the excess adds up until
        // the fixed allowance is spent. The test follows the frame's parsing, but kMaxFrameTokens
        // already keeps one frame's values to 65536 * 9 = 589824 bytes.
        if (held_ > kMaxHeldBytes || held_ > kMaxHeldPerFileByte * bytesRead_ + kHeldAlways)
            return fail("the recording holds more frames and values than a recording of its size may (" +
                        std::to_string(held_ >> 20) + " MB in memory for " +
                        std::to_string(bytesRead_ >> 20) + " MB read; at most " +
                        std::to_string(kMaxHeldPerFileByte) + " times the file, and " +
                        std::to_string(kMaxHeldBytes >> 20) + " MB)");
        tape_.frames.push_back(std::move(frame));
        return true;
    }

    bool token(std::string_view text, int64_t frameNumber, Frame& frame) {
        const std::string where = "frame " + std::to_string(frameNumber);
        // Tested before parsing, so value 65537 is refused. Dropped files' names are not stored
        // and do not count.
        if (frame.tokens.size() >= kMaxFrameTokens)
            return fail(where + " holds more than " + std::to_string(kMaxFrameTokens) + " values");
        Token token;
        const Parsed parsed = parseToken(text, token);
        if (parsed == Parsed::Malformed) return fail(where + " has a malformed value " + printable(text));
        // Never null here: both remaining results are returned after the letter was found in the
        // table.
        const TokenKind& kind = *tokenKind(token.kind);
        if (parsed == Parsed::OutOfBounds)
            return fail(where + " has " + kind.meaning + " out of bounds: " + printable(text) + " (" +
                        boundsOf(kind) + ")");
        if (token.kind == 't') {
            // The last reading is carried from frame to frame, so time may not step back across
            // lines either. Equal readings pass: after t50, another t50 is accepted and t49 is
            // not.
            if (token.v(0) < lastClock_)
                return fail(where + " has a clock reading " + printable(text) +
                            " before the one before it (" + std::to_string(lastClock_) + ")");
            lastClock_ = token.v(0);
        }
        // Dropped files' names are the sender's: they are neither kept nor handed on.
        if (kind.count < 0) return true;
        frame.tokens.push_back(token);
        return true;
    }

    bool summary() {
        if (tape_.frames.empty()) return fail("the summary comes before the start-up line (frame 0)");
        // Only the outer braces are checked; the JSON between them is kept as it stands.
        tape_.summary = line_.substr(std::strlen("summary "));
        if (tape_.summary.empty() || tape_.summary.front() != '{' || tape_.summary.back() != '}') {
            // An empty summary marks a recording that was cut short, so a refused one must not
            // stay in the tape.
            tape_.summary.clear();
            return fail("expected \"summary {...}\", got " + printable(line_));
        }
        const LineEnd end = next();
        // The stream must end right after the summary's newline; even one blank line is a fault.
        if (end != LineEnd::Cut || !line_.empty()) return fail("nothing may follow the summary");
        return true;
    }

    std::streambuf& in_;
    const std::string& source_;
    Tape& tape_;
    std::string& error_;
    std::string line_;
    int64_t number_ = 0;  // of the line read last, from 1
    uint64_t bytesRead_ = 0;
    uint64_t held_ = 0;  // bytes the frames read so far take in memory
    int64_t lastClock_ = 0;
};

}  // namespace

namespace {

// Where each number sits in a token's 64 bits: its first bit and width
// (signed numbers in two's complement).
struct Field {
    // A width of 0 means the kind has no such number: v() then gives 0 and set() does nothing.
    int shift;
    int width;
};

bool carriesAButton(char kind) { return kind == 'd' || kind == 'b' || kind == 'u'; }

// The fields of a layout fill the 64 bits without overlap. Being signed, 28 bits reach about 134
// million either way and 22 bits about 2 million, both beyond the pointer limit of 1048576; 8 bits
// hold -128 to 127 for buttons 0 to 7. Changing a kind's layout changes v() and set() together, as
// both ask here.
Field fieldOf(char kind, int i) {
    if (carriesAButton(kind)) return i == 0 ? Field{0, 28} : i == 1 ? Field{28, 28} : Field{56, 8};
    if (kind == 't' || kind == 'P') return i == 0 ? Field{0, 64} : Field{0, 0};
    return i == 0 ? Field{0, 42} : i == 1 ? Field{42, 22} : Field{0, 0};
}

// The first byte is the lowest, whatever the machine's own byte order; set() writes them back in
// the same order.
uint64_t packed(const uint8_t (&bits)[8]) {
    uint64_t word = 0;
    for (int b = 7; b >= 0; --b) word = (word << 8) | bits[b];
    return word;
}

}  // namespace

// The numbers are kept as bytes because an int64_t member would bring alignment padding. The
// reader's memory count relies on this size too.
static_assert(sizeof(Token) == 9, "a token is held in 9 bytes");

int64_t Token::v(int i) const {
    const Field f = fieldOf(kind, i);
    if (f.width == 0) return 0;
    const uint64_t word = packed(bits);
    // Returned early because the mask below would shift by 64, which is undefined for a 64-bit
    // value.
    if (f.width == 64) return static_cast<int64_t>(word);
    const uint64_t raw = (word >> f.shift) & ((uint64_t{1} << f.width) - 1);
    // Sign-extended from the field's top bit.
    const uint64_t sign = uint64_t{1} << (f.width - 1);
    // For -5 in 28 bits, raw is 268435451; flipping the top bit gives 134217723, and taking away
    // 134217728 gives -5. For 5 the flip adds what the subtraction removes.
    return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

void Token::set(int i, int64_t value) {
    const Field f = fieldOf(kind, i);
    if (f.width == 0) return;
    uint64_t word = packed(bits);
    if (f.width == 64) {
        word = static_cast<uint64_t>(value);
    } else {
        const int64_t high = (int64_t{1} << (f.width - 1)) - 1;
        // Clamped, not wrapped, so an excess cannot come back as a valid number: a button of 300
        // is held as 127, still above 7.
        const int64_t held = value > high ? high : value < -high - 1 ? -high - 1 : value;
        const uint64_t mask = ((uint64_t{1} << f.width) - 1) << f.shift;
        // The mask keeps the neighbours intact: a negative x has ones in all its upper bits, which
        // would otherwise spill over y and the button.
        word = (word & ~mask) | ((static_cast<uint64_t>(held) << f.shift) & mask);
    }
    for (int b = 0; b < 8; ++b) bits[b] = static_cast<uint8_t>(word >> (8 * b));
}

// Case matters, as "p" and "P" are different kinds. The pointer leads into a constant table and
// stays valid for the whole run.
const TokenKind* tokenKind(char letter) {
    for (const TokenKind& kind : kKinds) {
        if (kind.letter == letter) return &kind;
    }
    return nullptr;
}

// The reverse of the reader's frame line: frame 12 with a clock reading of 345 and a move to -3, 7
// gives "12 t345 m-3,7". The newline is left to the caller.
std::string formatFrame(const Frame& frame) {
    std::string line = std::to_string(frame.number);
    for (const Token& token : frame.tokens) {
        line += ' ';
        line += token.kind;
        const TokenKind* kind = tokenKind(token.kind);
        // A letter without a row, or one whose count is -1, is written alone without numbers.
        for (int i = 0; kind != nullptr && i < kind->count; ++i) {
            if (i > 0) line += ',';
            line += std::to_string(token.v(i));
        }
    }
    return line;
}

bool readTape(std::istream& in, const std::string& source, Tape& tape, std::string& error) {
    if (in.rdbuf() == nullptr) {
        error = "cannot read recording " + printable(source, 200);
        return false;
    }
    return TapeReader(in, source, tape, error).read();
}

bool loadTape(const std::string& path, Tape& tape, std::string& error) {
    const std::string name = printable(path, 200);
    // A device, a folder or a pipe is refused before it is opened: opening a
    // pipe would wait for a writer, and reading a device may never end.
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read recording " + name + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "recording " + name + " is not a regular file";
        return false;
    }
    // A file of exactly 256 MB still passes. The reader counts again as it goes, in case the file
    // grows after this.
    if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
        error = "recording " + name + " is " + std::to_string(info.st_size >> 20) + " MB, more than the " +
                std::to_string(kMaxFileBytes >> 20) + " MB a recording may hold";
        return false;
    }
    // Binary mode hands over the bytes unchanged, so the reader's count matches the file and it
    // deals with CR itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read recording " + name;
        return false;
    }
    // Passes the raw path, not name: the reader escapes the source in its own messages, and would
    // otherwise escape it twice.
    return readTape(file, path, tape, error);
}

}  // namespace kit::recording
