// What the kit asks of the operating system, for the few things the C++
// library leaves to it. Each concern has a file in kit/posix and one in
// kit/windows; the build takes the folder of the system it builds for.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace kit::platform {

// The folder the running program was started from, "" when the system will
// not say. Paths are UTF-8 on every system.
std::string executableFolder();

// A file that did not exist, opened to write bytes; nullptr with errno set
// (EEXIST when something is there already) otherwise. The file is not handed
// down to child processes.
std::FILE* createNewFile(const std::string& path);

// Flushes the file and has the system put it on the disk, so a crash after
// the following replaceFile leaves the whole file, not an empty one.
bool syncFile(std::FILE* file);

// Puts the file at `from` in the place of `to` in one step, replacing what
// is there; errno says why not.
bool replaceFile(const std::string& from, const std::string& to);

// Makes a folder only its owner may open, where the system knows owners;
// errno is EEXIST when it was there already.
bool makePrivateFolder(const std::string& path);

// This process's number: files named with it are no other run's.
long processId();

// The calendar time of `when` in the player's time zone.
std::tm localTime(std::time_t when);

// The folder where the player's programs keep their settings, "" when the
// system names none. Paths the kit hands out use '/' between folders.
std::string configFolder();

// The player's pictures folder, "" when the system names none.
std::string picturesFolder();

// Each folder that holds `path`, the outermost first, leaving out the root
// it starts from: "/", or on Windows a drive (C:\ or C:/) or a share
// (\\server\share\), where a backslash parts folders as '/' does.
std::vector<std::string> parentFolders(const std::string& path);

}  // namespace kit::platform
