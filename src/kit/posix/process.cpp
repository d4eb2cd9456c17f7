/*
 * Gives portable code the POSIX process number, as a long.
 */
#include <unistd.h>

#include "kit/platform.h"

namespace kit::platform {

long processId() { return static_cast<long>(::getpid()); }

}  // namespace kit::platform
