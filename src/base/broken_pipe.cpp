/*
 * Sets SIGPIPE to be ignored for the whole process, with an empty signal mask.
 */
#include "base/broken_pipe.hpp"

#include <signal.h>

namespace tabulon {

void IgnoreBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tabulon
