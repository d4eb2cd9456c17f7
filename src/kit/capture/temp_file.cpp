// Temporary files beside their targets: mkstemp there, the usual permissions
// at the rename, and removal when the writing did not finish.
#include "kit/capture/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit::capture {

TempFile::~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !path_.empty()) std::remove(path_.c_str());
}

bool TempFile::create(const std::string& target, std::string& error) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write \"" + target + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    target_ = target;
    path_ = buffer.data();
    fd_ = fd;
    return true;
}

int TempFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TempFile::commit(std::string& error) {
    // mkstemp makes the file for its owner alone; a picture or video is as
    // readable as the player's other new files.
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(path_.c_str(), 0666 & ~mask) != 0 || std::rename(path_.c_str(), target_.c_str()) != 0) {
        error = "cannot write \"" + target_ + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace kit::capture
