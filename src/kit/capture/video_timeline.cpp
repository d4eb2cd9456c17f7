// The video's timeline from a recording's clock readings.
#include "kit/capture/video_timeline.h"

#include <algorithm>

namespace kit::capture {

std::vector<uint64_t> recordedFrameTimes(const recording::Tape& tape) {
    std::vector<uint64_t> times;
    uint64_t last = 0;
    bool read = false;
    size_t unread = 0;  // frames before the first reading
    for (size_t i = 1; i < tape.frames.size(); ++i) {
        for (const recording::Token& token : tape.frames[i].tokens) {
            if (token.kind == 't') {
                last = static_cast<uint64_t>(token.v(0));
                read = true;
                break;
            }
        }
        if (!read) ++unread;
        times.push_back(last);
    }
    // The clock counts from wherever the recording's did: frames before its
    // first reading are placed at that reading, not at zero, so the timeline
    // starts with the first frame however far off the first reading is.
    if (read) std::fill_n(times.begin(), unread, times[unread]);
    return times;
}

std::vector<uint64_t> videoTimes(const std::vector<uint64_t>& frameTimesMs) {
    std::vector<uint64_t> times;
    times.reserve(frameTimesMs.size());
    for (size_t i = 0; i < frameTimesMs.size(); ++i) {
        const uint64_t step = i == 0 || frameTimesMs[i] <= frameTimesMs[i - 1]
                                  ? 0
                                  : std::min(frameTimesMs[i] - frameTimesMs[i - 1], kLongestFrameMs);
        times.push_back(i == 0 ? 0 : times.back() + step);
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
