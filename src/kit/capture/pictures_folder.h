// Where a player's pictures go: the desktop's pictures folder as the XDG
// user directories name it, and a free name for a new screenshot there.
#pragma once

#include <ctime>
#include <string>

namespace kit::capture {

// $XDG_PICTURES_DIR from user-dirs.dirs (in $XDG_CONFIG_HOME, else
// ~/.config), else ~/Pictures; "$HOME" in the file's value is the home
// folder. Empty when there is no home folder to start from.
std::string picturesFolder();

// "folder/orrery-drift-YYYYMMDD-HHMMSS.png" at the local time given, or with
// "-2", "-3", ... before ".png" where that name is taken.
std::string screenshotName(const std::string& folder, std::time_t when);

}  // namespace kit::capture
