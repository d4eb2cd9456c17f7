// Log lines of the real backend: one line each on the console.
#include <cstdio>

#include "kit/kit.h"

namespace kit {

void log(LogLevel level, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", level == LogLevel::Error ? "error" : "notice", text.c_str());
}

}  // namespace kit
