/*
 * Keeps the first SIGINT or SIGTERM in a flag for the program to poll; the handler itself only
 * stores a number or exits.
 */
#include "app/StopSignal.h"

#include <csignal>
#include <cstdlib>

namespace sk::game {

namespace {
volatile std::sig_atomic_t g_Signal = 0;

extern "C" void OnStopSignal(int sig) {
    // A second SIGINT (2) exits with 130; _Exit skips destructors and atexit handlers.
    if (g_Signal != 0) std::_Exit(128 + sig);
    g_Signal = sig;
}
}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return g_Signal != 0; }
int StopSignal() { return g_Signal; }
void ClearStopRequest() { g_Signal = 0; }

}  // namespace sk::game
