// Windows' own calls take UTF-16; the kit's paths are UTF-8.
#pragma once

#include <string>

namespace kit::platform {

std::wstring wideText(const std::string& utf8);
std::string utf8Text(const std::wstring& wide);

// errno for the calling thread's last Windows error, for messages that say why.
void setErrnoFromLastError();

}  // namespace kit::platform
