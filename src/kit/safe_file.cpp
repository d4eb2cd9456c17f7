// The safe writer: where the target really is, whether it may be replaced,
// a temporary file of this process's own beside it, and the rename.
#include "kit/safe_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "kit/platform.h"
#include "kit/printable.h"

namespace kit {
namespace {

constexpr int kNamesTried = 1000;  // other writers of this process beside the same target
constexpr size_t kPathShown = 200;

std::string cannotWrite(const std::string& target, const std::string& why) {
    return "cannot write " + printable(target, kPathShown) + " (" + why + ")";
}

}  // namespace

std::string hiddenTempName(const std::string& target, long process, int count) {
    const size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(process) + "-" + std::to_string(count + 1);
}

std::string partTempName(const std::string& target, long process, int count) {
    return target + ".part-" + std::to_string(process) + (count > 0 ? "-" + std::to_string(count) : "");
}

SafeFile::~SafeFile() { discard(); }

SafeFile::SafeFile(SafeFile&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      file_(std::exchange(other.file_, nullptr)),
      open_(std::exchange(other.open_, false)) {}

SafeFile& SafeFile::operator=(SafeFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        path_ = std::move(other.path_);
        file_ = std::exchange(other.file_, nullptr);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

void SafeFile::discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (open_) std::remove(path_.c_str());
    open_ = false;
}

bool SafeFile::create(const std::string& target, std::string& error, TempName name) {
    discard();
    // A link stays a link: the file it leads to is the one written.
    const std::string end = platform::linkEnd(target);
    if (end.empty()) {
        error = cannotWrite(target, std::strerror(errno));
        return false;
    }
    // A rename would put a file in place of a device, a pipe or a folder
    // instead of writing to it.
    if (platform::fileKind(end) == platform::FileKind::Other) {
        error = cannotWrite(target, "not a regular file");
        return false;
    }
    const long process = platform::processId();
    for (int count = 0; count < kNamesTried; ++count) {
        const std::string path = name(end, process, count);
        std::FILE* file = platform::createNewFile(path);
        if (file != nullptr) {
            target_ = end;
            path_ = path;
            file_ = file;
            open_ = true;
            return true;
        }
        // A name that is taken, by a file or a planted link, is passed by.
        if (errno != EEXIST) break;
    }
    error = cannotWrite(target, std::strerror(errno));
    return false;
}

bool SafeFile::close() {
    if (file_ == nullptr) return true;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const int flushErrno = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed) errno = flushErrno;
    return flushed && closed;
}

bool SafeFile::commit(std::string& error, OnFailure onFailure) {
    if (!open_) {
        error = cannotWrite(target_, "nothing was written");
        return false;
    }
    // On the disk whole before it takes the target's name.
    bool written = true;
    if (file_ != nullptr) {
        written = platform::syncFile(file_) && !std::ferror(file_);
        const int writeErrno = errno;
        written = std::fclose(file_) == 0 && written;
        file_ = nullptr;
        if (!written && writeErrno != 0) errno = writeErrno;
    }
    if (!written) {
        error = cannotWrite(target_, std::strerror(errno));
        fail(onFailure);
        return false;
    }
    // What stands at the target may have changed since the file was begun.
    if (platform::fileKind(target_) == platform::FileKind::Other) {
        error = cannotWrite(target_, "not a regular file");
        fail(onFailure);
        return false;
    }
    if (!platform::replaceFile(path_, target_)) {
        error = cannotWrite(target_, std::strerror(errno));
        fail(onFailure);
        return false;
    }
    open_ = false;
    return true;
}

void SafeFile::fail(OnFailure onFailure) {
    if (onFailure == OnFailure::Keep) {
        keep();
    } else {
        discard();
    }
}

void SafeFile::keep() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
}

bool writeFileWhole(const std::string& target, std::string_view bytes, std::string& error) {
    SafeFile file;
    if (!file.create(target, error)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        error = cannotWrite(target, std::strerror(errno));
        return false;
    }
    return file.commit(error);
}

}  // namespace kit
