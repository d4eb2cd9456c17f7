// One run of the built game under the test display: its window found, the
// pointer on it, keys pressed through XTEST, its sound written by OpenAL
// Soft's wave output to a file, and what its screen shows measured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e_support.h"

namespace e2e {

inline const std::string kTitle = "Orrery Drift";
constexpr Rgb kCraftColor{242, 233, 123};
constexpr Rgb kStarNameInk{25, 25, 25};
// The galaxy's sky (208, 231, 250) under the gradient's black corners at opacity 80.
constexpr Rgb kSkyAtCorner{143, 159, 172};

// Galaxies chosen for what a test needs, each checked with the runner: the
// craft flies right or left for 1500 frames from the start of seed 20 without
// meeting a star; seed 12 puts a large star (radius 31) 144 pixels below the
// craft, and nothing else as big on the screen.
inline const std::vector<std::string> kOpenSpace{"--seed", "20"};
inline const std::vector<std::string> kStarNearby{"--seed", "12"};

class GameRun {
public:
    // Starts the game with its sound going to a wave file, unless the
    // environment given says otherwise.
    explicit GameRun(Process::Env env = {}, const std::string& binary = gamePath())
        : GameRun(std::vector<std::string>{}, std::move(env), binary) {}
    // The same with options on the game's command line.
    explicit GameRun(const std::vector<std::string>& args, Process::Env env = {},
                     const std::string& binary = gamePath()) {
        wavePath_ = dir_.file("sound.wav");
        const std::string conf = dir_.file("alsoft.conf");
        std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wavePath_ << "\n";
        // Settings of the run's own, the card of the controls already seen,
        // so no test meets the player's file or the first start's card.
        std::filesystem::create_directories(dir_.file("config/orrery-drift"));
        std::ofstream(dir_.file("config/orrery-drift/settings")) << "controls-card-shown = yes\n";
        Process::Env all{{"ALSOFT_DRIVERS", "wave"},
                         {"ALSOFT_CONF", conf},
                         {"XDG_CONFIG_HOME", dir_.file("config")},
                         {"LIBGL_ALWAYS_SOFTWARE", "1"},
                         {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (const auto& [name, value] : env) all[name] = value;
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), args.begin(), args.end());
        process_ = std::make_unique<Process>(argv, all);
    }
    ~GameRun() {
        // Leave the pointer where the next run's window will not start steering from.
        xdotool({"mouseup", "1"});
    }

    Process& process() { return *process_; }
    const std::string& window() const { return window_; }
    const std::string& wavePath() const { return wavePath_; }

    // Waits for the window, puts the pointer on it and waits for a first
    // frame with the craft drawn at the centre. False if any of it fails.
    bool open(std::chrono::milliseconds limit = 30s) {
        if (!waitFor(
                [this] {
                    if (!process_->running()) return true;
                    window_ = findWindow(kTitle);
                    return !window_.empty();
                },
                limit, 50ms))
            return false;
        if (window_.empty()) return false;
        // A move to where the pointer already is sends no event: step aside first.
        const auto [cx, cy] = centre();
        pointerAt(cx + 9, cy + 9);
        std::this_thread::sleep_for(50ms);
        pointerAtCentre();
        return waitFor([this] { return craftShown(screenshot()); }, limit, 50ms);
    }

    Geometry geometry() const { return e2e::geometry(window_); }

    // The window's centre on the screen.
    std::pair<int, int> centre() const {
        const Geometry g = geometry();
        return {g.x + g.width / 2, g.y + g.height / 2};
    }

    void pointerAt(int x, int y) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        pointer_ = {x, y};
    }
    std::pair<int, int> pointer() const { return pointer_; }
    void pointerAtCentre() {
        const auto [x, y] = centre();
        pointerAt(x, y);
    }

    // Press and release through XTEST: the key reaches the window under the pointer.
    void tap(const std::string& key) {
        xdotool({"keydown", key});
        xdotool({"keyup", key});
    }

    bool craftShown(const Image& shot) const {
        if (shot.empty()) return false;
        const Geometry g = geometry();
        if (g.width <= 0) return false;
        return countNear(shot, g.x + g.width / 2, g.y + g.height / 2, 3, kCraftColor, 6) >= 40;
    }

    // Waits until the window has the size, and a frame of that size shows the craft at its centre.
    bool waitForSize(int width, int height, std::chrono::milliseconds limit = 30s) {
        return waitFor(
            [&] {
                const Geometry g = geometry();
                return g.width == width && g.height == height && craftShown(screenshot());
            },
            limit, 50ms);
    }

private:
    TempFolder dir_;
    std::string wavePath_;
    std::unique_ptr<Process> process_;
    std::string window_;
    std::pair<int, int> pointer_{-100, -100};
};

// The dark ink of the star names, as screen points, leaving out a box around
// the craft and one around the pointer (the cross-hair).
inline std::vector<std::pair<int, int>> inkPoints(const Image& img, const Geometry& g,
                                                  std::pair<int, int> pointer) {
    std::vector<std::pair<int, int>> points;
    const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
    for (int y = std::max(0, g.y); y < std::min(img.height, g.y + g.height); ++y) {
        for (int x = std::max(0, g.x); x < std::min(img.width, g.x + g.width); ++x) {
            if (std::abs(x - cx) < 80 && std::abs(y - cy) < 80) continue;
            if (std::abs(x - pointer.first) < 30 && std::abs(y - pointer.second) < 30) continue;
            if (near(img.at(x, y), kStarNameInk, 50)) points.emplace_back(x, y);
        }
    }
    return points;
}

// Sharp detail on the screen (edges of discs, names, motes, lines) as screen
// points: pixels that stand out from their neighbours eight pixels away. The
// background gradient is smooth and gives none. Leaves out the craft and the
// cross-hairs (where the game draws it, which is not where the pointer is
// while a button is held), and keeps at most about `limit` points, evenly spread.
inline std::vector<std::pair<int, int>> detailPoints(const Image& img, const Geometry& g,
                                                     std::vector<std::pair<int, int>> crossHairs,
                                                     size_t limit = 3000) {
    std::vector<std::pair<int, int>> points;
    const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
    constexpr int kReach = 8;
    auto channelSum = [&img](int x, int y) {
        const Rgb c = img.at(x, y);
        return c.r + c.g + c.b;
    };
    for (int y = std::max(kReach, g.y + kReach); y < std::min(img.height - kReach, g.y + g.height - kReach);
         ++y) {
        for (int x = std::max(kReach, g.x + kReach); x < std::min(img.width - kReach, g.x + g.width - kReach);
             ++x) {
            if (std::abs(x - cx) < 80 && std::abs(y - cy) < 80) continue;
            if (std::any_of(crossHairs.begin(), crossHairs.end(), [x, y](std::pair<int, int> p) {
                    return std::abs(x - p.first) < 30 && std::abs(y - p.second) < 30;
                }))
                continue;
            const int here = 4 * channelSum(x, y);
            const int around = channelSum(x - kReach, y) + channelSum(x + kReach, y) +
                               channelSum(x, y - kReach) + channelSum(x, y + kReach);
            if (std::abs(here - around) > 4 * 60) points.emplace_back(x, y);
        }
    }
    if (points.size() > limit) {
        std::vector<std::pair<int, int>> kept;
        const double stride = static_cast<double>(points.size()) / static_cast<double>(limit);
        for (double i = 0; i < static_cast<double>(points.size()); i += stride)
            kept.push_back(points[static_cast<size_t>(i)]);
        points.swap(kept);
    }
    return points;
}

// The sky's colour at each distance from the window's centre: the median of
// the pixels at that distance, which are mostly sky.
inline std::vector<Rgb> skyProfile(const Image& img, const Geometry& g) {
    const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
    const int reach = static_cast<int>(std::hypot(g.width / 2, g.height / 2)) + 2;
    std::vector<std::vector<int>> r(reach), gr(reach), b(reach);
    for (int y = g.y; y < g.y + g.height; y += 2) {
        for (int x = g.x; x < g.x + g.width; x += 2) {
            const int d = static_cast<int>(std::hypot(x - cx, y - cy));
            const Rgb c = img.at(x, y);
            r[d].push_back(c.r), gr[d].push_back(c.g), b[d].push_back(c.b);
        }
    }
    auto median = [](std::vector<int>& v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    std::vector<Rgb> profile(reach);
    for (int d = 0; d < reach; ++d) profile[d] = {median(r[d]), median(gr[d]), median(b[d])};
    return profile;
}

// The centre of the biggest solid thing on screen apart from the craft: in
// the galaxy, a star. Empty when nothing of at least 40 pixels shows.
inline std::optional<std::pair<int, int>> biggestBody(const Image& img, const Geometry& g,
                                                      std::pair<int, int> pointer) {
    const auto sky = skyProfile(img, g);
    const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
    constexpr int kCell = 24;
    const int columns = g.width / kCell + 1, rows = g.height / kCell + 1;
    std::vector<int> count(static_cast<size_t>(columns * rows), 0);
    std::vector<long> sumX(count.size(), 0), sumY(count.size(), 0);
    for (int y = g.y; y < g.y + g.height; ++y) {
        for (int x = g.x; x < g.x + g.width; ++x) {
            if (std::abs(x - cx) < 70 && std::abs(y - cy) < 70) continue;
            if (std::abs(x - pointer.first) < 25 && std::abs(y - pointer.second) < 25) continue;
            const int d = static_cast<int>(std::hypot(x - cx, y - cy));
            if (near(img.at(x, y), sky[d], 40)) continue;
            const size_t cell = static_cast<size_t>(((y - g.y) / kCell) * columns + (x - g.x) / kCell);
            ++count[cell], sumX[cell] += x, sumY[cell] += y;
        }
    }
    const auto best = std::max_element(count.begin(), count.end()) - count.begin();
    if (count[best] < 40) return std::nullopt;
    return std::pair{static_cast<int>(sumX[best] / count[best]), static_cast<int>(sumY[best] / count[best])};
}

// How many of the window's four corners show the galaxy's sky.
inline int galaxySkyCorners(const Image& img, const Geometry& g) {
    int corners = 0;
    for (const auto& [x, y] :
         {std::pair{g.x + 3, g.y + 3}, std::pair{g.x + g.width - 4, g.y + 3},
          std::pair{g.x + 3, g.y + g.height - 4}, std::pair{g.x + g.width - 4, g.y + g.height - 4}})
        if (countNear(img, x, y, 2, kSkyAtCorner, 4) >= 13) ++corners;
    return corners;
}

// Whether the galaxy's sky still shows: a star or a tether may cover a corner.
inline bool galaxySkyShown(const Image& img, const Geometry& g) { return galaxySkyCorners(img, g) >= 3; }

// Steers the craft into the biggest star in view until the galaxy's sky gives
// way to a star system's. True once it has.
inline bool flyIntoAStar(GameRun& game, std::chrono::milliseconds limit = 30s) {
    const Geometry g = game.geometry();
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const Image shot = screenshot();
        if (shot.empty() || !game.process().running()) return false;
        // Another sky in (nearly) every corner; two covered corners are not yet a star system.
        if (galaxySkyCorners(shot, g) <= 1) return true;
        // Aim at the star where it is now; the craft heads straight for it.
        if (const auto star = biggestBody(shot, g, game.pointer())) {
            game.pointerAt(star->first, star->second);
        }
        std::this_thread::sleep_for(300ms);
    }
    return false;
}

struct Shift {
    int dx = 0, dy = 0;
    int votes = 0;  // points that agree with it
};

// How far the scene moved between two screenshots: the offset most pairs of
// points agree on.
inline Shift sceneShift(const std::vector<std::pair<int, int>>& before,
                        const std::vector<std::pair<int, int>>& after, int maxDy = 60) {
    constexpr int kMaxDx = 600;
    const int columns = 2 * kMaxDx + 1;
    std::vector<int> votes(static_cast<size_t>(columns) * (2 * maxDy + 1), 0);
    for (const auto& a : before) {
        for (const auto& b : after) {
            const int dx = b.first - a.first, dy = b.second - a.second;
            if (std::abs(dy) > maxDy || std::abs(dx) > kMaxDx) continue;
            ++votes[static_cast<size_t>(dy + maxDy) * columns + (dx + kMaxDx)];
        }
    }
    Shift best;
    for (size_t i = 0; i < votes.size(); ++i) {
        if (votes[i] > best.votes) {
            best = {static_cast<int>(i % columns) - kMaxDx, static_cast<int>(i / columns) - maxDy, votes[i]};
        }
    }
    return best;
}

}  // namespace e2e
