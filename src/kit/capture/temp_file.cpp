// Temporary files beside their targets: a hidden name of this process's own,
// made only where nothing is, and removal when the writing did not finish.
#include "kit/capture/temp_file.h"

#include <cerrno>
#include <cstring>

#include "kit/platform.h"

namespace kit::capture {

TempFile::~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !path_.empty()) std::remove(path_.c_str());
}

bool TempFile::create(const std::string& target, std::string& error) {
    const size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string stem = folder + "." + name + "." + std::to_string(platform::processId()) + "-";
    // Another export of this process may be writing beside the same target.
    for (int n = 1; n <= 1000; ++n) {
        const std::string path = stem + std::to_string(n);
        std::FILE* file = platform::createNewFile(path);
        if (file != nullptr) {
            target_ = target;
            path_ = path;
            file_ = file;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = "cannot write \"" + target + "\" (" + std::strerror(errno) + ")";
    return false;
}

std::FILE* TempFile::release() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file;
}

bool TempFile::commit(std::string& error) {
    if (!platform::replaceFile(path_, target_)) {
        error = "cannot write \"" + target_ + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace kit::capture
