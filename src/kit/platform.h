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
// (EEXIST when something is there already, a link included, which is never
// followed) otherwise. The file is not handed down to child processes.
std::FILE* createNewFile(const std::string& path);

// The name the links at `path` lead to, followed to their end (the path
// itself when it is no link; a link to nothing leads to where its file would
// be); "" with errno ELOOP when they go round.
std::string linkEnd(const std::string& path);

// What is at a path, links followed.
enum class FileKind { Missing, Regular, Other, Unknown };  // Unknown: errno says why
FileKind fileKind(const std::string& path);

// Reads a regular file of at most maxBytes whole, never waiting on it: a
// pipe, a device or a folder at the path is refused at once, unopened or
// unread.
enum class ReadResult { Read, Missing, Refused };  // Refused: why says why, in a few words
ReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why);

// Flushes the file and has the system put it on the disk, so a crash after
// the following replaceFile leaves the whole file, not an empty one.
bool syncFile(std::FILE* file);

// Puts the file at `from` in the place of `to` in one step, replacing what
// is there; errno says why not.
bool replaceFile(const std::string& from, const std::string& to);

// Makes a folder only its owner may open, where the system knows owners;
// errno is EEXIST when it was there already.
bool makePrivateFolder(const std::string& path);

// From here on the system's ways of asking a program to end (SIGTERM,
// SIGINT and SIGHUP; Ctrl-C and Ctrl-Break on Windows) are
// only noted, for the frame loop to end the run as Esc does. A second one
// while the run finishes ends the process at once, with the status 128 + the
// signal, removing the file named by removeOnSecondSignal first.
void catchStopSignals();
// The signal that asked the run to end; 0 while none did.
int stopSignal();
// The one file a second signal removes ("" for none): a file that is of no
// use unless finished.
void removeOnSecondSignal(const std::string& path);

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
