// Pictures of the real renderer, to compare one build's with another's pixel
// by pixel, and frames drawn on their own for a profiler or an instruction
// counter.
//
//   real_frame_shots shoot FOLDER     one PPM picture per scene and frame
//   real_frame_shots compare A B      every pixel in which A's pictures and B's differ
//   real_frame_shots cost SCENE N     N whole frames of one scene, nothing written
//   real_frame_shots replay FILE FOLDER N...
//                                     the window replay of a recording, frames N... as
//                                     PPM pictures frame-00000N.ppm
//
// Every scene is drawn three frames running and shot at the first and the
// third, so what a renderer keeps from frame to frame is shot too; games in
// play are shot every 50 world ticks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/ofApp.h"
#include "kit/kit.h"
#include "kit/real/render_stats.h"
#include "kit/recording.h"
#include "real/scenes.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
    std::string name;
    kit::real::FrameImage image;
};

// A picture as binary PPM, top row first.
void writePpm(const fs::path& path, const kit::real::FrameImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (int row = image.height - 1; row >= 0; --row) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i =
                (static_cast<size_t>(row) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
            out.write(reinterpret_cast<const char*>(&image.rgba[i]), 3);
        }
    }
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
};

bool readPpm(const fs::path& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    if (!(in >> magic >> picture.width >> picture.height >> depth) || magic != "P6" || depth != 255)
        return false;
    in.get();
    picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    return static_cast<size_t>(in.gcount()) == picture.rgb.size();
}

// Each scene: a name, how to set it up (once) and how to draw it.
struct Scene {
    std::string name;
    std::function<std::function<void()>()> build;
};

std::function<void()> plain(Color background, void (*draw)()) {
    kit::background(background.r, background.g, background.b, 255, false);
    return draw;
}

std::function<void()> game(std::unique_ptr<ofApp> app) {
    auto shared = std::shared_ptr<ofApp>(std::move(app));
    return [shared] { shared->draw(); };
}

std::vector<Scene> allScenes() {
    return {
        {"floor", [] { return plain(scenes::kSky, scenes::floorFrame); }},
        {"gradient", [] { return plain(scenes::kSky, scenes::gradientFrame); }},
        {"shapes", [] { return plain(scenes::kSky, scenes::shapesFrame); }},
        {"galaxy-idle", [] { return game(scenes::idleGalaxy()); }},
        {"system-crowded", [] { return game(scenes::crowdedSystem()); }},
        {"heavy", [] { return game(scenes::heavyFrame()); }},
    };
}

// Games in play, shot every 50 world ticks: the opening warp in the galaxy
// and a flight across it; a star system from its entry on.
struct Play {
    std::string name;
    std::function<std::unique_ptr<ofApp>()> start;
    float reach;  // how far from the craft the pointer circles
};

std::vector<Play> allPlays() {
    return {
        {"galaxy-play", [] { return scenes::startedGame(); }, 250},
        {"system-play", [] { return scenes::crowdedSystem(0); }, 300},
    };
}

int shoot(const fs::path& folder) {
    fs::create_directories(folder);
    for (const Scene& scene : allScenes()) {
        const auto draw = scene.build();
        for (int n = 1; n <= 3; ++n) {
            const auto image = kit::real::drawAndGrabFrame(draw);
            if (n != 2) writePpm(folder / (scene.name + "-" + std::to_string(n) + ".ppm"), image);
        }
    }
    for (const Play& p : allPlays()) {
        auto app = p.start();
        for (int shot = 0; shot < 12; ++shot) {
            scenes::play(*app, 50, p.reach);
            const auto image = kit::real::drawAndGrabFrame([&] { app->draw(); });
            char name[64];
            std::snprintf(name, sizeof name, "%s-%03d.ppm", p.name.c_str(), (shot + 1) * 50);
            writePpm(folder / name, image);
        }
    }
    return 0;
}

int compare(const fs::path& a, const fs::path& b) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(a)) {
        if (entry.path().extension() == ".ppm") names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    long long differing = 0;
    for (const fs::path& name : names) {
        Picture pa, pb;
        if (!readPpm(a / name, pa) || !readPpm(b / name, pb)) {
            std::cout << name.string() << ": missing or unreadable\n";
            ++differing;
            continue;
        }
        if (pa.width != pb.width || pa.height != pb.height) {
            std::cout << name.string() << ": sizes differ\n";
            ++differing;
            continue;
        }
        long long count = 0;
        for (int y = 0; y < pa.height; ++y) {
            for (int x = 0; x < pa.width; ++x) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(pa.width) + static_cast<size_t>(x)) * 3;
                if (pa.rgb[i] == pb.rgb[i] && pa.rgb[i + 1] == pb.rgb[i + 1] &&
                    pa.rgb[i + 2] == pb.rgb[i + 2])
                    continue;
                if (++count <= 20) {
                    std::printf("%s: (%d, %d) %d %d %d -> %d %d %d\n", name.string().c_str(), x, y, pa.rgb[i],
                                pa.rgb[i + 1], pa.rgb[i + 2], pb.rgb[i], pb.rgb[i + 1], pb.rgb[i + 2]);
                }
            }
        }
        std::printf("%s: %lld pixels differ\n", name.string().c_str(), count);
        differing += count;
    }
    std::printf("%zu pictures, %lld pixels differ in all\n", names.size(), differing);
    return differing == 0 ? 0 : 1;
}

int cost(const std::string& name, int frames) {
    for (const Scene& scene : allScenes()) {
        if (scene.name != name) continue;
        const auto draw = scene.build();
        for (int n = 0; n < frames; ++n) kit::real::drawAndGrabFrame(draw);
        return 0;
    }
    std::cerr << "no scene named " << name << "\n";
    return 2;
}

// The frames a window replay of the recording shows, drawn as the window's
// run loop draws them; for comparing with a video made of the same recording.
int replay(const std::string& file, const fs::path& folder, const std::vector<std::string>& wanted) {
    namespace rec = kit::recording;
    rec::Tape tape;
    std::string error;
    if (!rec::loadTape(file, tape, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    std::vector<int64_t> frames;
    for (const std::string& n : wanted) frames.push_back(std::atoll(n.c_str()));
    fs::create_directories(folder);
    kit::chooseStartupSeed(tape.seed);
    kit::muteSound();
    if (!kit::openWindow(tape.width, tape.height, kit::WindowMode::Windowed, "frame shots")) return 1;
    rec::startReplay(tape, rec::Pace::AsFastAsDrawn);
    auto app = std::make_unique<ofApp>();
    app->messages.keepPosted = true;
    ofBaseApp& front = rec::front(*app);
    front.setup();
    while (!rec::replayEnded()) {
        kit::real::pollEvents(front);
        front.update();
        const auto image = kit::real::drawAndGrabFrame([&] { front.draw(); });
        if (std::find(frames.begin(), frames.end(), rec::frameCount()) == frames.end()) continue;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.ppm", static_cast<long long>(rec::frameCount()));
        writePpm(folder / name, image);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "compare") return compare(args[1], args[2]);
    if (args.size() >= 4 && args[0] == "replay")
        return replay(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    const bool shooting = args.size() == 2 && args[0] == "shoot";
    const bool costing = args.size() == 3 && args[0] == "cost";
    if (!shooting && !costing) {
        std::cerr << "usage: real_frame_shots shoot FOLDER | compare A B | cost SCENE FRAMES | replay FILE "
                     "FOLDER N...\n";
        return 2;
    }
    if (!kit::openWindow(1024, 768, kit::WindowMode::Windowed, "frame shots")) return 1;
    return shooting ? shoot(args[1]) : cost(args[1], std::atoi(args[2].c_str()));
}
