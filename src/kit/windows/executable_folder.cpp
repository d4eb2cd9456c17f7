// Windows names the running program's file to the program itself; the
// buffer grows until the whole name fits, however deep the folder.
#include <windows.h>

#include "kit/platform.h"
#include "kit/windows/wide_text.h"

namespace kit::platform {

std::string executableFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return "";
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        if (name.size() >= 32768) return "";
        name.resize(name.size() * 2);
    }
    const size_t slash = name.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return "";
    std::string folder = utf8Text(name.substr(0, slash));
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

}  // namespace kit::platform
