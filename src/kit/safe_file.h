// The one way the game writes a file of the player's: under a temporary name
// of its own beside the target, made only where nothing is and never through
// a link, written whole and put on the disk, then renamed over the target in
// one step. A target that is a link keeps being a link: the file it leads to
// is the one replaced. A target that is there and is not a regular file (a
// device, a pipe, a folder) is refused before anything is written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kit {

// The temporary name for a target: from its path, this process's number and
// a count that moves on while a name is taken (0 first).
using TempName = std::string (*)(const std::string& target, long process, int count);
// ".NAME.PROCESS-N" in the target's folder, N from 1: hidden from a listing.
std::string hiddenTempName(const std::string& target, long process, int count);
// "TARGET.part-PROCESS", then "TARGET.part-PROCESS-N": a recording under way.
std::string partTempName(const std::string& target, long process, int count);

class SafeFile {
public:
    SafeFile() = default;
    // A file neither committed nor kept is removed.
    ~SafeFile();
    SafeFile(SafeFile&& other) noexcept;
    SafeFile& operator=(SafeFile&& other) noexcept;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file, empty and open to write bytes; false with
    // one line of why (the target's path escaped) when the target is not a
    // file that may be replaced or its folder takes no file.
    bool create(const std::string& target, std::string& error, TempName name = hiddenTempName);
    std::FILE* file() const { return file_; }
    const std::string& path() const { return path_; }      // the temporary name
    const std::string& target() const { return target_; }  // where it goes: a link's end
    // Closes the file, so that another writer may open the temporary name
    // (FFmpeg's): false with errno when what was written did not all arrive.
    bool close();
    // Puts what was written on the disk, closes it and renames it over the
    // target; false with one line of why, the temporary file removed unless
    // it is to be kept.
    enum class OnFailure { Remove, Keep };
    bool commit(std::string& error, OnFailure onFailure = OnFailure::Remove);
    // Closes the file and leaves it under its temporary name (a recording
    // that could not go on keeps what it has).
    void keep();

private:
    void discard();
    void fail(OnFailure onFailure);
    std::string target_, path_;
    std::FILE* file_ = nullptr;
    bool open_ = false;  // path_ names a file of ours not yet committed or kept
};

// Writes the bytes to the target through a SafeFile; false with one line.
bool writeFileWhole(const std::string& target, std::string_view bytes, std::string& error);

}  // namespace kit
