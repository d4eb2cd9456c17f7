// A file written under a temporary name beside its target and renamed over it
// once complete; removed again when it is not.
#pragma once

#include <string>

namespace kit::capture {

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates ".NAME.XXXXXX" in the target's folder; false with one line of
    // error when the folder takes no file.
    bool create(const std::string& target, std::string& error);
    const std::string& path() const { return path_; }
    // The open descriptor, now the caller's to close.
    int release();
    // Renames the finished file to the target, readable as any new file.
    bool commit(std::string& error);

private:
    std::string target_, path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace kit::capture
