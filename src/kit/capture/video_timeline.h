// When each frame of a recording shows in its video: the recording's frames
// define the timeline, each at its recorded clock time on a grid of 60
// frames a second.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/recording.h"

namespace kit::capture {

constexpr int kVideoRate = 60;  // frames a second

// The longest a frame stays on in a video. A working run's slowest frames
// (an Area's sounds read from a slow disk, a busy machine) take well under
// it, so a stall the player sat through keeps its length; a longer gap
// between two frames' clocks comes from a process that was stopped (Ctrl-Z,
// a debugger) or from a recording that says so, up to the reader's bound of
// decades. Such a gap shows for this long, picture and sound together, which
// bounds a video's length, and the sound's mixing and encoding, by its
// number of frames.
constexpr uint64_t kLongestFrameMs = 2000;

// The clock time of each frame of the tape, in milliseconds: the first
// clock reading the game took in it (frames 1 to the last; the start-up
// frame 0 is left out). A frame without one takes its predecessor's; frames
// before the first reading take the first.
std::vector<uint64_t> recordedFrameTimes(const recording::Tape& tape);

// The video's clock at each frame, in milliseconds from the first: the
// recorded clock's steps from frame to frame, each shortened to at most
// kLongestFrameMs; a step back (which no real clock takes) counts as none.
std::vector<uint64_t> videoTimes(const std::vector<uint64_t>& frameTimesMs);

// The slot (sixtieths of a second from the first frame) in which each frame
// starts: its recorded time from the first frame's, to the nearest slot, and
// always after the slot of the frame before, so every frame shows once. A
// run that slowed below 60 frames a second leaves a frame on for more than
// one slot and stays in time with its sound.
std::vector<int64_t> videoSlots(const std::vector<uint64_t>& frameTimesMs);

}  // namespace kit::capture
