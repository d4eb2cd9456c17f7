// Quoting outside text for messages: a byte a terminal would act on (escape
// sequences, bells, carriage returns) never reaches it raw.
#include "kit/printable.h"

namespace kit {
namespace {

// The length of the valid UTF-8 sequence of a printable character at the
// start of text, or 0 when the first byte must be escaped.
size_t printableSequence(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first >= 0x20 && first < 0x7f) return 1;
    size_t length = 0;
    char32_t code = 0;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        code = first & 0x1fu;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        code = first & 0x0fu;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        code = first & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    // Overlong forms, surrogates, code points past Unicode and the C1 controls.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff || code < 0xa0) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text, size_t maxBytes) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const size_t length = printableSequence(text.substr(i));
        if (length == 0) {
            const auto c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    if (i < text.size()) out += "...";
    return out + "\"";
}

}  // namespace kit
