// The kit's paths are UTF-8 text. std::filesystem reads a plain string in
// the system's own encoding, which on Windows is no UTF-8: paths cross over
// to it as UTF-8 by name.
#pragma once

#include <filesystem>
#include <string>

namespace kit {

inline std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// With '/' between folders, as every path the kit hands out.
inline std::string textOf(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace kit
