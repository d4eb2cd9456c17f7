// A file name, or a folder, of the test's own under the temporary folder,
// removed with the object, so tests that run at once never share a path.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& stem = "orrery") {
        path = testing::TempDir() + stem + "-XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd >= 0) close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

struct TempFolder {
    std::string path;
    explicit TempFolder(const std::string& stem = "orrery") {
        path = testing::TempDir() + stem + "-XXXXXX";
        if (mkdtemp(path.data()) == nullptr) path.clear();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};
