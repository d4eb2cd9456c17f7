// Running the built programs as a player would: child processes with their
// own environment and captured output, the X display driven through xdotool,
// screenshots read back as pixels, and OpenAL Soft's wave output read back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_file.h"

#ifndef ORRERY_BIN_DIR
#error "ORRERY_BIN_DIR must name the folder of the built programs"
#endif

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline std::string binDir() { return ORRERY_BIN_DIR; }
inline std::string gamePath() { return binDir() + "/orrery-drift"; }
inline std::string simPath() { return binDir() + "/sim"; }
inline std::string closeToolPath() { return binDir() + "/e2e_close_window"; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Polls until the condition holds or the time runs out; true if it held.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                    std::chrono::milliseconds step = 20ms) {
    const auto end = Clock::now() + limit;
    while (true) {
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

// One child process. Environment changes are applied on top of ours: a value
// sets the variable, nullopt removes it. Output goes to files in a temp dir.
class Process {
public:
    using Env = std::map<std::string, std::optional<std::string>>;

    Process(const std::vector<std::string>& argv, const Env& env = {}, const std::string& cwd = "") {
        outPath_ = out_.file("stdout");
        errPath_ = out_.file("stderr");
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe work would be strictly correct here; the
            // test process is single-threaded at this point, so this is fine.
            setpgid(0, 0);
            for (const auto& [name, value] : env) {
                if (value) {
                    setenv(name.c_str(), value->c_str(), 1);
                } else {
                    unsetenv(name.c_str());
                }
            }
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0) _exit(126);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Process() {
        if (running()) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }

    bool running() {
        if (exited_) return false;
        if (pid_ <= 0) return false;
        const pid_t r = waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            exitedAt_ = Clock::now();
            return false;
        }
        return true;
    }
    // Waits for the end; false if the process still runs after the limit.
    bool wait(std::chrono::milliseconds limit) {
        return waitFor([this] { return !running(); }, limit, 5ms);
    }
    Clock::time_point exitedAt() const { return exitedAt_; }
    bool exitedNormally() const { return exited_ && WIFEXITED(status_); }
    int exitCode() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string describeEnd() const {
        if (!exited_) return "still running";
        if (WIFEXITED(status_)) return "exit status " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return std::string("killed by signal ") + strsignal(WTERMSIG(status_));
        return "ended oddly";
    }
    std::string out() const { return readFile(outPath_); }
    std::string err() const { return readFile(errPath_); }

private:
    TempFolder out_;
    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    Clock::time_point exitedAt_{};
};

// The final summary a program printed: its one line of stdout, or all of it
// where there is not exactly one, so that a failed comparison shows what came.
inline std::string summaryOf(Process& p) {
    const auto out = lines(p.out());
    return out.size() == 1 ? out[0] : "(stdout: " + p.out() + ")";
}

// The last whole frame of a recording under way, which goes to a file of
// the process's own beside the recording's name until the run ends (written
// out twice a second); -1 before the first.
inline int64_t lastFrameRecorded(const std::string& recording, pid_t pid) {
    const std::string text = readFile(recording + ".part-" + std::to_string(pid));
    int64_t last = -1;
    for (const auto& line : lines(text.substr(0, text.rfind('\n') + 1)))
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            last = std::atoll(line.c_str());
    return last;
}

// Runs a command to its end and returns its stdout (stderr discarded).
inline std::string capture(const std::vector<std::string>& argv, int* exitCode = nullptr,
                           std::chrono::milliseconds limit = 20s) {
    Process p(argv);
    const bool ended = p.wait(limit);
    if (exitCode) *exitCode = ended ? p.exitCode() : -1;
    return p.out();
}

inline bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

// ---- the display, through xdotool and ImageMagick ----

inline std::string xdotool(const std::vector<std::string>& args, int* exitCode = nullptr) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return capture(argv, exitCode);
}

// The id of the first visible window whose name is exactly the title.
inline std::string findWindow(const std::string& title) {
    const auto ids = lines(xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
    return ids.empty() ? "" : ids.front();
}

inline std::string windowName(const std::string& id) {
    auto out = xdotool({"getwindowname", id});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// xwininfo's absolute position and size of a window.
inline Geometry geometry(const std::string& id) {
    Geometry g;
    for (const auto& line : lines(capture({"/usr/bin/xwininfo", "-id", id}))) {
        auto value = [&line](const char* key, int& v) {
            const auto at = line.find(key);
            if (at != std::string::npos) v = std::atoi(line.c_str() + at + std::strlen(key));
        };
        value("Absolute upper-left X:", g.x);
        value("Absolute upper-left Y:", g.y);
        value("Width:", g.width);
        value("Height:", g.height);
    }
    return g;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // row by row, three bytes a pixel
    bool empty() const { return width == 0; }
    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    void save(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
};

inline Image parsePpm(const std::string& data) {
    Image img;
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    in >> magic >> img.width >> img.height >> maxValue;
    if (magic != "P6" || maxValue != 255 || img.width <= 0 || img.height <= 0) return {};
    in.get();
    img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
    in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    if (!in) return {};
    return img;
}

// The whole screen as it is now.
inline Image screenshot() {
    TempFolder dir;
    const std::string file = dir.file("shot.ppm");
    int code = 0;
    capture({"/usr/bin/import", "-silent", "-window", "root", "-depth", "8", "ppm:" + file}, &code);
    if (code != 0) return {};
    return parsePpm(readFile(file));
}

inline bool near(Rgb c, Rgb want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// Pixels of the colour within a square around (x, y).
inline int countNear(const Image& img, int cx, int cy, int half, Rgb want, int tolerance) {
    int n = 0;
    for (int y = std::max(0, cy - half); y <= std::min(img.height - 1, cy + half); ++y)
        for (int x = std::max(0, cx - half); x <= std::min(img.width - 1, cx + half); ++x)
            if (near(img.at(x, y), want, tolerance)) ++n;
    return n;
}

// ---- sound, as OpenAL Soft's wave writer left it ----

// The samples of a 32-bit float or 16-bit integer WAV file, channels
// interleaved, as floats in -1..1. Reads to the end of the file, so a file
// whose header sizes were never patched still yields what was written.
inline std::vector<float> readWaveSamples(const std::string& path, int* channels = nullptr,
                                          int* rate = nullptr) {
    const std::string data = readFile(path);
    std::vector<float> samples;
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
        return samples;
    auto u16 = [&data](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1])
                                                                          << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    size_t at = 12;
    uint32_t format = 0, bits = 0;
    while (at + 8 <= data.size()) {
        const std::string id = data.substr(at, 4);
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= data.size()) {
            format = u16(body);
            if (channels) *channels = static_cast<int>(u16(body + 2));
            if (rate) *rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // extensible: sub-format
        } else if (id == "data") {
            const size_t bytes = data.size() - body;
            if (format == 3 && bits == 32) {
                samples.resize(bytes / 4);
                std::memcpy(samples.data(), data.data() + body, samples.size() * 4);
            } else if (format == 1 && bits == 16) {
                for (size_t i = 0; i + 1 < bytes; i += 2)
                    samples.push_back(static_cast<float>(static_cast<int16_t>(u16(body + i))) / 32768.0f);
            }
            return samples;
        }
        at = body + size + (size & 1);
    }
    return samples;
}

}  // namespace e2e
