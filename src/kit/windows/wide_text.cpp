/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into errno values. Each
 * conversion asks the system twice: first with no buffer to learn the length, then to fill a
 * string of exactly that size.
 */
#include "kit/windows/wide_text.h"

#include <windows.h>

#include <cerrno>

namespace kit::platform {

std::wstring wideText(const std::string& utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text returns before it.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Call this straight after the call that failed: another Windows call in between may replace the
// thread's last error.
void setErrnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
            errno = ENOSPC;
            break;
        // Everything else reads as a plain I/O error, so errno is set on every path.
        default:
            errno = EIO;
            break;
    }
}

}  // namespace kit::platform
