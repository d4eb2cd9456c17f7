// localtime_r: std::localtime shares one result between threads.
#include "kit/platform.h"

namespace kit::platform {

std::tm localTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace kit::platform
