#pragma once
// Runs the real TABULON binary with arguments, as a script would: standard
// input from a string, standard output and error collected.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::test {

struct CommandRun {
    int status = -1;  // 128 + n after signal n
    std::string out;
    std::string err;
    long peakRssKiB = 0;  // the most memory it held at once
};

struct CommandOptions {
    std::string input{};
    std::vector<std::string> env{};  // extra "NAME=value" settings
    int stdoutFd = -1;               // standard output to this descriptor instead
    // Bytes it may take, so that a fault that would fill the memory fails
    // fast instead: its address space under setrlimit, or under
    // AddressSanitizer (whose shadow memory rules out RLIMIT_AS) the largest
    // single allocation. 0: no ceiling. A test of memory use compares
    // peakRssKiB with its limit as well.
    std::size_t memoryCeiling = 0;
    int stdinFd = -1;  // standard input from this descriptor instead of `input`
};

CommandRun RunTabulon(const std::vector<std::string>& args, const CommandOptions& o = {});

// Starts TABULON in the background with standard input from `inputFile`,
// the settings `env` added and output thrown away; the caller waits for it
// (or kills it).
pid_t StartTabulon(const std::vector<std::string>& args, const std::string& inputFile,
                   const std::vector<std::string>& env = {});

// A child that writes into a pipe whatever `write` hands its `put`, then
// ends: status 0, 3 when a write fails, or killed by SIGPIPE when the
// reader stops first, as in a shell pipeline. readEnd is -1 when no child
// could be started.
struct PipeWriter {
    int readEnd;  // a program's standard input; the caller closes it
    pid_t pid;    // for WaitStatus
};
using PutBytes = std::function<void(std::string_view)>;
PipeWriter StartPipeWriter(const std::function<void(const PutBytes& put)>& write);

// The exit status of a started program: 128 + n after signal n.
int WaitStatus(pid_t pid);
// The same, if it ends within `limit`; otherwise it is left running.
std::optional<int> WaitStatusWithin(pid_t pid, std::chrono::milliseconds limit);

}  // namespace tabulon::test
