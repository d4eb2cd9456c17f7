// Signals that ask the program to end: the handler only notes the signal
// (all it may do safely), and the frame loop ends the run as Esc does, so
// the recording and the settings are finished whole. A second signal while
// that goes on is taken as "now": the handler removes the one file of no use
// half-made, with calls that are safe there, and ends the process.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "kit/platform.h"

namespace kit::platform {
namespace {

volatile sig_atomic_t caught = 0;
char doomed[PATH_MAX] = {};  // removed by a second signal; written only while no signal is caught

void onStop(int signal) {
    if (caught != 0) {
        if (doomed[0] != '\0') ::unlink(doomed);
        ::_exit(128 + signal);
    }
    caught = signal;
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    // One handler runs at a time: a second signal waits for the first's note.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int stopSignal() { return caught; }

void removeOnSecondSignal(const std::string& path) {
    // Emptied first, so a handler never sees half a name.
    doomed[0] = '\0';
    if (path.size() >= sizeof doomed) return;
    std::memcpy(doomed + 1, path.c_str() + 1, path.size());
    doomed[0] = path.empty() ? '\0' : path[0];
}

}  // namespace kit::platform
