/*
 * Gives the current process's number as a long, which on Windows has the same 32 bits as the DWORD
 * it comes from.
 */
#include <windows.h>

#include "kit/platform.h"

namespace kit::platform {

long processId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace kit::platform
