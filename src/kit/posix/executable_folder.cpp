// Linux names the running program's file under /proc.
#include <filesystem>
#include <system_error>

#include "kit/platform.h"

namespace kit::platform {

std::string executableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "";
    return exe.parent_path().string();
}

}  // namespace kit::platform
