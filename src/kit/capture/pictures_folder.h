// Where a player's screenshots go: a free name for a new one in the pictures
// folder (the system's own, from kit::platform::picturesFolder).
#pragma once

#include <ctime>
#include <string>

namespace kit::capture {

// "folder/orrery-drift-YYYYMMDD-HHMMSS.png" at the local time given, or with
// "-2", "-3", ... before ".png" where that name is taken.
std::string screenshotName(const std::string& folder, std::time_t when);

}  // namespace kit::capture
