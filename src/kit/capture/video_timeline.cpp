// The video's timeline from a recording's clock readings.
#include "kit/capture/video_timeline.h"

namespace kit::capture {

std::vector<uint64_t> recordedFrameTimes(const recording::Tape& tape) {
    std::vector<uint64_t> times;
    uint64_t last = 0;
    for (size_t i = 1; i < tape.frames.size(); ++i) {
        for (const recording::Token& token : tape.frames[i].tokens) {
            if (token.kind == 't') {
                last = static_cast<uint64_t>(token.v[0]);
                break;
            }
        }
        times.push_back(last);
    }
    return times;
}

std::vector<int64_t> videoSlots(const std::vector<uint64_t>& frameTimesMs) {
    std::vector<int64_t> slots;
    slots.reserve(frameTimesMs.size());
    for (const uint64_t time : frameTimesMs) {
        const int64_t since = static_cast<int64_t>(time) - static_cast<int64_t>(frameTimesMs.front());
        // Nearest slot in whole numbers: (ms × 60 + 500) / 1000, rounding half up.
        int64_t slot = since <= 0 ? 0 : (since * kVideoRate + 500) / 1000;
        if (!slots.empty() && slot <= slots.back()) slot = slots.back() + 1;
        slots.push_back(slot);
    }
    return slots;
}

}  // namespace kit::capture
