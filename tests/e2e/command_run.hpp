#pragma once
// Runs the real TABULON binary with arguments, as a script would: standard
// input from a string, standard output and error collected.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tabulon::test {

struct CommandRun {
    int status = -1;  // 128 + n after signal n
    std::string out;
    std::string err;
    long peakKib = 0;  // the most memory it held at once (its peak resident set)
};

struct CommandOptions {
    std::string input{};
    std::vector<std::string> env{};  // extra "NAME=value" settings
    int stdoutFd = -1;               // standard output to this descriptor instead
    int stdinFd = -1;                // standard input from this descriptor instead of `input`
};

CommandRun RunTabulon(const std::vector<std::string>& args, const CommandOptions& o = {});

// Starts TABULON in the background with standard input from `inputFile`
// and output thrown away; the caller waits for it (or kills it).
pid_t StartTabulon(const std::vector<std::string>& args, const std::string& inputFile);

// The exit status of a started program: 128 + n after signal n.
int WaitStatus(pid_t pid);

}  // namespace tabulon::test
