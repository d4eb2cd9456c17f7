// Files written whole: created only where nothing is and never through a
// link, put on the disk, then renamed over the old one, which POSIX does in
// one step. Files read without waiting: a pipe opened to read would wait for
// a writer, so nothing is opened that could block.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/platform.h"

namespace kit::platform {

std::FILE* createNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int openErrno = errno;
        ::close(fd);
        std::remove(path.c_str());
        errno = openErrno;
    }
    return file;
}

std::string linkEnd(const std::string& path) {
    constexpr int kMaxLinks = 40;  // as the system itself follows them
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), target, sizeof target);
        if (length < 0 || static_cast<size_t>(length) >= sizeof target) return at;
        const std::string to(target, static_cast<size_t>(length));
        const size_t slash = at.find_last_of('/');
        at = to.front() == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
    }
    errno = ELOOP;
    return "";
}

FileKind fileKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

ReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Refused;
    }
    struct stat info {};
    ReadResult result = ReadResult::Refused;
    if (::fstat(fd, &info) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // The file may grow while it is read; no more than the bound is taken.
        text.resize(maxBytes + 1);
        size_t got = 0;
        ssize_t n = 0;
        while (got < text.size()) {
            n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
        if (n < 0) {
            why = std::strerror(errno);
        } else if (got > maxBytes) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            result = ReadResult::Read;
        }
    }
    ::close(fd);
    if (result != ReadResult::Read) text.clear();
    return result;
}

bool syncFile(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(fileno(file)) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool makePrivateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

}  // namespace kit::platform
