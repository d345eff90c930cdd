#pragma once
// A print command: a program that takes the print-out on its standard input
// through a pipe kept to one page, so that little is left in it when the
// printing stops. Its standard output goes nowhere and its standard error
// to a pipe of ours, of which the last line is kept; nothing it writes can
// reach the screen. It runs in a process group of its own, away from the
// terminal's Ctrl+C, with SIGPIPE as the default.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

using PrinterClock = std::chrono::steady_clock;

// How a wait of the printer ended: what it waited for is ready, the time is
// up, or the program was asked to end meanwhile.
enum class Wake { Ready, NotYet, ExitRequested };

// The last line of text a command wrote on its standard error.
class ErrorTail {
  public:
    // Takes what is there, without waiting.
    void Drain(int fd);
    std::string Line() const { return partial_.empty() ? last_ : partial_; }

  private:
    static constexpr std::size_t kMaxLine = 200;
    std::string last_;
    std::string partial_;
};

// Waits up to `span` for `events` on `fd` (with fd -1, only sleeps), taking
// what a command writes on its standard error (`errFd`, may be -1) into
// `tail` meanwhile. With `heedExit`, a request to end the program ends the
// wait, however close it comes to the start of it.
Wake WaitOn(int fd, short events, PrinterClock::duration span, bool heedExit, int errFd,
            ErrorTail& tail);

class PrintProcess {
  public:
    // How the command ended: its wait status, or -1 when it cannot be waited for.
    enum class End { Exited, TimeUp, ExitRequested };
    struct Outcome {
        End how = End::Exited;
        int status = 0;
    };

    // Starts `program` (an absolute path) with `args` (argv[0] first).
    // Returns 0, or the errno that kept it from starting.
    int Start(const std::string& program, const std::vector<std::string>& args);
    ~PrintProcess();

    int input() const { return input_; }
    int errors() const { return errFd_; }
    ErrorTail& tail() { return tail_; }
    bool running() const { return pid_ >= 0; }

    // Closes its input, so that it knows the job is whole, and waits until
    // `deadline` for it to end. One still working then is left to finish (it
    // is never killed for taking its time): TimeUp, and the caller reaps it
    // later by the pid that LeftRunning hands over.
    Outcome Finish(PrinterClock::time_point deadline);
    pid_t LeftRunning() const { return leftRunning_; }
    // Ends it at once, for a job that cannot be completed: its whole process
    // group gets SIGTERM before its input closes, then SIGKILL once the
    // group has ended or a short grace is over.
    void Stop();

  private:
    Outcome WaitForExit(PrinterClock::time_point deadline, bool heedExit);
    // Lets it run on without us: its standard error is read to the end by
    // a process of its own, so that it never blocks or gets SIGPIPE there,
    // even once TABULON has ended.
    void LeaveRunning();
    void CloseAll();

    pid_t pid_ = -1;  // also the id of its process group
    pid_t leftRunning_ = -1;
    int input_ = -1;
    int errFd_ = -1;
    ErrorTail tail_;
};

// Reaps a command left running, once it has ended; true when it has.
bool Reaped(pid_t pid);

}  // namespace tabulon
