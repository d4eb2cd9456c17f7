// A file written under a temporary name beside its target and renamed over it
// once complete; removed again when it is not.
#pragma once

#include <cstdio>
#include <string>

namespace kit::capture {

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates ".NAME.PID-N" in the target's folder, open to write bytes;
    // false with one line of error when the folder takes no file.
    bool create(const std::string& target, std::string& error);
    const std::string& path() const { return path_; }
    // The open file, now the caller's to close.
    std::FILE* release();
    // Renames the finished file to the target, in place of what was there.
    bool commit(std::string& error);

private:
    std::string target_, path_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace kit::capture
