// Videos are not made on Windows yet: that needs FFmpeg's libraries and a
// renderer without a window there. The replay is refused before anything
// runs, as any option the program cannot serve.
#include "desktop/video_export.h"

#include <iostream>

int exportVideo(const GameOptions& /*options*/, kit::recording::Tape /*tape*/) {
    std::cerr << "orrery-drift: videos and --video-frames are not made on Windows; replay the "
                 "recording without them, or make the video on Linux\n";
    return 2;
}
