// Files written whole: created only where nothing is, put on the disk, then
// moved over the old one. Windows' rename refuses a target that exists;
// MoveFileEx replaces it in one step. Files read whole, only when they are
// files: a device name or a pipe is refused.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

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

std::string linkEnd(const std::string& path) {
    // The system names the file a link leads to once it is open; a link to
    // nothing, or no link, is written where it stands.
    HANDLE handle =
        CreateFileW(wideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;
    std::wstring name(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= name.size()) return path;
    name.resize(length);
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return utf8Text(L"\\\\" + name.substr(8));
    if (name.rfind(L"\\\\?\\", 0) == 0) return utf8Text(name.substr(4));
    return utf8Text(name);
}

FileKind fileKind(const std::string& path) {
    struct _stat64 info {};
    if (_wstat64(wideText(path).c_str(), &info) != 0)
        return errno == ENOENT ? FileKind::Missing : FileKind::Unknown;
    return (info.st_mode & _S_IFMT) == _S_IFREG ? FileKind::Regular : FileKind::Other;
}

ReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    const int fd = _wopen(wideText(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Refused;
    }
    struct _stat64 info {};
    ReadResult result = ReadResult::Refused;
    if (_fstat64(fd, &info) != 0) {
        why = std::strerror(errno);
    } else if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        why = "not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        text.resize(maxBytes + 1);
        size_t got = 0;
        int n = 0;
        while (got < text.size() &&
               (n = _read(fd, text.data() + got, static_cast<unsigned>(text.size() - got))) > 0)
            got += static_cast<size_t>(n);
        text.resize(got);
        if (n < 0) {
            why = std::strerror(errno);
        } else if (got > maxBytes) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
        } else {
            result = ReadResult::Read;
        }
    }
    _close(fd);
    if (result != ReadResult::Read) text.clear();
    return result;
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
