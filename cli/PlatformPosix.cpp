#include "cli/Platform.h"

#include "engine/FileHandle.h"

#include <csignal>

namespace cli {

namespace {

extern "C" void OnInterrupt(int signal) {
    tarvilo::RemoveUnfinishedOutput();
    // End as the signal would have ended the program, so that the shell
    // sees it was interrupted.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RemoveUnfinishedOutputOnInterrupt() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, OnInterrupt);
}

} // namespace cli
