#include "platform/ui/StopRequest.h"

#include <csignal>

namespace plat::ui {

namespace {

volatile std::sig_atomic_t s_bStopRequested = 0;

extern "C" void OnStopSignal(int in_lSignal) {
    if (s_bStopRequested != 0) {
        // Asked twice: the signal's own action, at once.
        std::signal(in_lSignal, SIG_DFL);
        std::raise(in_lSignal);
        return;
    }
    s_bStopRequested = 1;
}

}  // namespace

void CatchStopRequests() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on: the request is answered where the work looks at it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool IsStopRequested() {
    return s_bStopRequested != 0;
}

void ForgetStopRequest() {
    s_bStopRequested = 0;
}

}  // namespace plat::ui
