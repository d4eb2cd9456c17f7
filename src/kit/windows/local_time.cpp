// localtime_s: std::localtime shares one result between threads.
#include "kit/platform.h"

namespace kit::platform {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_s(&local, &when);
    return local;
}

}  // namespace kit::platform
