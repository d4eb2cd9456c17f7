// Ctrl-C and Ctrl-Break ask the program to end: the
// handler only notes it, and the frame loop ends the run as Esc does. The C
// library puts the default handling back once a signal is taken, so a second
// one ends the process at once.
#include <csignal>

#include "kit/platform.h"

namespace kit::platform {
namespace {

volatile std::sig_atomic_t caught = 0;

void onStop(int signal) { caught = signal; }

}  // namespace

void catchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, onStop);
}

int stopSignal() { return caught; }

// Windows removes no file for a program that ends abruptly; the files the
// game writes are whole or under a temporary name.
void removeOnSecondSignal(const std::string& /*path*/) {}

}  // namespace kit::platform
