// sim: the game run headless from the command line, for checking long play
// and reproducing a run exactly. See simUsage() for the options.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/sim_options.h"
#include "sim/sim_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const SimArgs parsed = parseSimArgs(args);
    if (!parsed.error.empty()) {
        std::cerr << "sim: " << parsed.error << '\n';
        return 2;
    }
    if (parsed.options.help) {
        std::cout << simUsage();
        return 0;
    }
    if (!parsed.options.replayFile.empty()) {
        kit::recording::Tape tape;
        std::string error;
        if (!kit::recording::loadTape(parsed.options.replayFile, tape, error)) {
            std::cerr << "sim: " << error << '\n';
            return 2;
        }
        return replaySim(parsed.options, std::move(tape), std::cout, std::cerr);
    }
    std::vector<PointerMove> path;
    if (!parsed.options.pointerFile.empty()) {
        std::string error;
        if (!loadPointerPath(parsed.options.pointerFile, path, error)) {
            std::cerr << "sim: " << error << '\n';
            return 2;
        }
    }
    return runSim(parsed.options, path, std::cout);
}
