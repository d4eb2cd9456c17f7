// Files written whole: created only where nothing is, put on the disk, then
// moved over the old one. Windows' rename refuses a target that exists;
// MoveFileEx replaces it in one step.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "kit/platform.h"
#include "kit/windows/wide_text.h"

namespace kit::platform {

std::FILE* createNewFile(const std::string& path) {
    const int fd = _wopen(wideText(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        const int openErrno = errno;
        _close(fd);
        _wremove(wideText(path).c_str());
        errno = openErrno;
    }
    return file;
}

bool syncFile(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(wideText(from).c_str(), wideText(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromLastError();
    return false;
}

// The folders under the player's profile are the player's alone already.
bool makePrivateFolder(const std::string& path) {
    if (CreateDirectoryW(wideText(path).c_str(), nullptr)) return true;
    setErrnoFromLastError();
    return false;
}

}  // namespace kit::platform
