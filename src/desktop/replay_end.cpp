// The end of a replay, in a window or into a video.
#include "desktop/replay_end.h"

#include <iostream>

// The summary of a replay must be the one the recording ends with.
int endReplay(const std::string& summary) {
    namespace rec = kit::recording;
    const rec::Tape& tape = rec::replayTape();
    if (!rec::replayEnded()) {
        std::cerr << "orrery-drift: replay stopped at frame " << rec::frameCount() << " of "
                  << tape.frames.size() - 1 << "\n";
        return 0;
    }
    if (!rec::replayProblem().empty()) {
        std::cerr << "orrery-drift: the game went another way than the recording at " << rec::replayProblem()
                  << "\n";
        return 1;
    }
    if (tape.cutAfter >= 0) {
        std::cerr << "orrery-drift: the recording was cut short and holds no summary; replayed its "
                  << tape.cutAfter << " whole frames, but nothing was checked\n";
        return 0;
    }
    if (summary != tape.summary) {
        std::cerr << "orrery-drift: the replay ends differently from the recording\n";
        return 1;
    }
    return 0;
}
