// libFuzzer target: the runner's pointer-file reader, on any bytes. A refusal
// is one short line with no control byte in it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<PointerMove> moves;
    std::string error;
    if (readPointerPath(in, "fuzz.txt", moves, error)) {
        for (const PointerMove& move : moves) {
            if (move.frame < 0) __builtin_trap();
        }
        return 0;
    }
    if (error.empty() || error.size() > 600) __builtin_trap();
    for (const char c : error) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    }
    return 0;
}
