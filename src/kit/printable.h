// Text from a file the player was handed, made safe to show on a terminal or
// in a log: control bytes escaped, and long text cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// The text in double quotes, with every control byte, C1 control and byte
// that is not part of valid UTF-8 written as \xNN, cut after about maxBytes
// bytes with "..." when longer.
std::string printable(std::string_view text, size_t maxBytes = 60);

}  // namespace kit
