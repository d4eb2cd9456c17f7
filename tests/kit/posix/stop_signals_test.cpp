// Signals that end a run: the first is only noted, for the frame loop to
// finish the run whole; a second ends the process at once, with the signal's
// status, and takes the unfinished file with it. Each case runs in a child
// process of its own, so the test's own handling of signals is untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/platform.h"
#include "support/temp_file.h"

namespace {

// The child's exit status, or -1 when it did not exit.
template <typename Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StopSignals, TheFirstIsNotedAndASecondEndsAtOnceRemovingTheUnfinishedFile) {
    for (const int first : {SIGTERM, SIGINT, SIGHUP}) {
        for (const int second : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            TempFolder folder;
            const std::string unfinished = folder.file(".video.mp4.1-1"), other = folder.file("kept");
            std::ofstream(unfinished) << "half";
            std::ofstream(other) << "whole";
            const int status = inChild([&] {
                kit::platform::catchStopSignals();
                kit::platform::removeOnSecondSignal(unfinished);
                if (kit::platform::stopSignal() != 0) return 10;
                raise(first);
                // Still running: the signal only asked.
                if (kit::platform::stopSignal() != first) return 11;
                raise(second);
                return 12;
            });
            EXPECT_EQ(status, 128 + second);
            EXPECT_FALSE(std::filesystem::exists(unfinished));
            EXPECT_TRUE(std::filesystem::exists(other));
        }
    }
}

}  // namespace
