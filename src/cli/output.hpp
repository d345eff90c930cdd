#pragma once
// Standard output for a command's results, written in large blocks. A
// reader that has gone (a closed pipe, as under "| head -1") ends the
// command quietly with 128 + SIGPIPE, as the standard tools end; any other
// write error is said on standard error and gives status 1.

#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

#include "base/program_exit.hpp"

namespace tabulon::cli {

inline constexpr int kClosedPipeStatus = StatusAfterSignal(SIGPIPE);

class Output {
  public:
    Output() = default;
    explicit Output(int fd) : fd_(fd) {}  // another file than standard output
    // Sends `text` when it has grown past a block; 0, or the status to end with.
    int Add(std::string& text);
    // Sends everything left; 0, or the status to end with.
    int Flush(std::string& text);
    // Sends `text` now; 0, or the status to end with.
    int Send(std::string_view text);

  private:
    int fd_ = STDOUT_FILENO;
};

}  // namespace tabulon::cli
