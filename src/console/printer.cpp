#include "console/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/exit_request.hpp"
#include "base/run_error.hpp"
#include "console/screen.hpp"

extern char** environ;

namespace tabulon {
namespace {

constexpr const char* kDefaultPrinter = "/dev/lp0";

// The general message covers every printer failure without one of its own:
// a printer that cannot be opened, a command that has gone or failed, and
// one that takes no byte within the time limit.
constexpr int kUnavailable = code::kDeviceUnavailable;
constexpr int kTimedOut = code::kDeviceTimeout;

// What a failed write means for the print-out.
int CodeForWriteErrno(int err, int fd) {
    switch (err) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return code::kOutOfPaper;
        case EIO: {
            // A parallel port tells a printer fault (its error line, active
            // low) apart from other trouble.
            int status = 0;
            if (ioctl(fd, LPGETSTATUS, &status) == 0 && (status & LP_PERRORP) == 0)
                return code::kDeviceFault;
            return code::kDeviceError;
        }
        case EPIPE:
            return kUnavailable;
        default:
            return code::kDeviceError;
    }
}

// SIGPIPE would end TABULON when a print command goes away; a failed write
// (EPIPE) is reported instead.
void IgnoreSigpipe() {
    static bool done = false;
    if (done) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    done = true;
}

void CloseFd(int fd) {
    // Linux releases the descriptor even when close reports EINTR.
    if (fd >= 0) ::close(fd);
}

using Clock = std::chrono::steady_clock;

// How a wait ended: the command exited (with `status`), the time limit
// passed, or the program was asked to end meanwhile.
enum class Ended { kExited, kTimeUp, kExitRequested };

struct Outcome {
    Ended how = Ended::kExited;
    int status = 0;
};

// A parallel port may say "writable" at once and still refuse the bytes; it
// is asked again after this pause rather than in a tight loop.
constexpr auto kRefusedPause = std::chrono::milliseconds(30);
// How long a command that is told to stop may take before it is killed.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

enum class Wake { kReady, kNotYet, kExitRequested };

// The last line a command wrote on its standard error, kept for the cause of
// its failure; the rest goes nowhere, so nothing reaches the screen.
class ErrorTail {
  public:
    // Takes what the command has written so far, without waiting.
    void Drain(int fd) {
        if (fd < 0) return;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            Take(std::string_view(buf, static_cast<std::size_t>(n)));
        }
    }
    // The last line that holds any text.
    std::string Line() const { return partial_.empty() ? last_ : partial_; }

  private:
    void Take(std::string_view bytes) {
        for (char ch : bytes) {
            if (ch == '\n' || ch == '\r') {
                if (!partial_.empty()) last_ = std::move(partial_);
                partial_.clear();
            } else if (partial_.size() < kMaxLine) {
                partial_ += ch;
            }
        }
    }
    static constexpr std::size_t kMaxLine = 200;
    std::string last_;
    std::string partial_;
};

// Waits up to `span` for `fd` (with none, only sleeps), taking what a
// command writes on its standard error (`errFd`) meanwhile. With `heedExit`,
// a request to end the program cuts the wait short: the exit signals stay
// blocked from the look at the request until ppoll lets them in, so one that
// comes in between still ends the wait.
Wake WaitOn(int fd, short events, Clock::duration span, bool heedExit, int errFd = -1,
            ErrorTail* tail = nullptr) {
    sigset_t exits;
    sigset_t previous;
    if (heedExit) {
        sigemptyset(&exits);
        for (int sig : kExitSignals) sigaddset(&exits, sig);
        pthread_sigmask(SIG_BLOCK, &exits, &previous);
        if (PendingExitSignal() != 0) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            return Wake::kExitRequested;
        }
    }
    const auto end = Clock::now() + std::max(span, Clock::duration::zero());
    Wake result = Wake::kNotYet;
    for (;;) {
        const auto left = std::max(end - Clock::now(), Clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p[2] = {{fd, events, 0}, {errFd, POLLIN, 0}};
        const int n = ppoll(p, 2, &t, heedExit ? &previous : nullptr);
        if (heedExit && PendingExitSignal() != 0) {
            result = Wake::kExitRequested;
            break;
        }
        if (n > 0 && p[1].revents != 0 && tail) {
            tail->Drain(errFd);
            // At the end of its standard error only the other wait is left.
            if ((p[1].revents & (POLLHUP | POLLERR)) != 0 && (p[1].revents & POLLIN) == 0)
                errFd = -1;
        }
        if (n > 0 && fd >= 0 && p[0].revents != 0) {
            result = Wake::kReady;
            break;
        }
        if (n == 0 || left == Clock::duration::zero()) break;
    }
    if (heedExit) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

// Waits for the command to exit, until `deadline`. A pidfd wakes the wait
// when it exits; without one (an old kernel) it is looked at every 20 ms.
Outcome WaitForCommand(pid_t pid, Clock::time_point deadline, bool heedExit, int errFd = -1,
                       ErrorTail* tail = nullptr) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    Outcome outcome{Ended::kTimeUp, 0};
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            // A command that cannot be waited for has not exited well.
            outcome = {Ended::kExited, r == pid ? status : -1};
            break;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        const Wake w =
            pidfd >= 0
                ? WaitOn(pidfd, POLLIN, left, heedExit, errFd, tail)
                : WaitOn(-1, 0, std::min<Clock::duration>(left, std::chrono::milliseconds(20)),
                         heedExit, errFd, tail);
        if (w == Wake::kExitRequested) {
            outcome.how = Ended::kExitRequested;
            break;
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return outcome;
}

// Ends the command's whole process group: SIGTERM, then SIGKILL for what is
// left after a short grace; the command itself is reaped.
void StopCommand(pid_t pid) {
    kill(-pid, SIGTERM);
    const bool exited = WaitForCommand(pid, Clock::now() + kStopGrace, false).how == Ended::kExited;
    kill(-pid, SIGKILL);
    if (exited) return;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// An open printer: a device or file descriptor, or the input pipe of a
// command with the command's process.
struct PrinterChannel::Stream {
    int fd = -1;
    pid_t pid = -1;    // the command, in its own process group; -1 for a device or file
    int errFd = -1;    // the read end of the command's standard error
    ErrorTail errors;  // the last line it wrote there

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // A stream dropped without a Close, when the channel's limit is not to hand.
    ~Stream() { Close(kDefaultTimeLimitMs); }

    // Closes the stream. A command is given up to `limitMs` to finish; it is
    // stopped when it takes longer or the program is asked to end meanwhile.
    Outcome Close(int limitMs) {
        CloseFd(fd);
        fd = -1;
        if (pid < 0) return {};
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        Outcome outcome = WaitForCommand(pid, deadline, true, errFd, &errors);
        if (outcome.how != Ended::kExited) StopCommand(pid);
        errors.Drain(errFd);
        CloseFd(errFd);
        errFd = -1;
        pid = -1;
        return outcome;
    }

    void Stop() {
        CloseFd(fd);
        fd = -1;
        if (pid >= 0) StopCommand(pid);
        CloseFd(errFd);
        errFd = -1;
        pid = -1;
    }
};

namespace {

int OpenPath(const std::string& path) {
    // A device is never created; a file collects every print-out, like paper.
    int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    if (!path.starts_with("/dev/")) flags |= O_APPEND | O_CREAT;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

struct Command {
    int fd = -1;     // the pipe into the command's standard input
    pid_t pid = -1;  // also the id of its process group
    int errFd = -1;  // the pipe from its standard error
    int error = 0;   // errno when it could not be started
};

// Runs the command by /bin/sh with its standard input reading from a pipe.
// Its output goes to /dev/null and its standard error to a pipe of ours, so
// that it cannot write over the screen; its own process group keeps the
// terminal's Ctrl+C away from it.
Command StartCommand(const std::string& command) {
    IgnoreSigpipe();
    int ends[2];
    int errEnds[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {.error = errno};
    if (pipe2(errEnds, O_CLOEXEC) != 0) {
        const int err = errno;
        CloseFd(ends[0]);
        CloseFd(ends[1]);
        return {.error = err};
    }
    // Only our ends wait with a time limit; the command reads and writes as usual.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    fcntl(errEnds[0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errEnds[1], STDERR_FILENO);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    std::string line = command;
    char* argv[] = {sh, dashC, line.data(), nullptr};
    pid_t pid = -1;
    int err = posix_spawn(&pid, sh, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    CloseFd(ends[0]);
    CloseFd(errEnds[1]);
    if (err != 0) {
        CloseFd(ends[1]);
        CloseFd(errEnds[0]);
        return {.error = err};
    }
    return {.fd = ends[1], .pid = pid, .errFd = errEnds[0]};
}

}  // namespace

PrinterChannel::PrinterChannel() = default;

PrinterChannel::PrinterChannel(std::string target) : target_(std::move(target)), fixed_(true) {}

PrinterChannel::~PrinterChannel() {
    if (stream_) stream_->Close(timeLimitMs_);
}

void PrinterChannel::Fail(int code, std::string cause) {
    failureCause_ = std::move(cause);
    Raise(code);
}

namespace {

std::string SystemError(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// How a command ended, for the cause of its failure.
std::string CommandEnd(const std::string& command, int status, const std::string& lastLine) {
    std::string text = "print command \"" + command + "\" ";
    if (status >= 0 && WIFEXITED(status))
        text += "exited with status " + std::to_string(WEXITSTATUS(status));
    else if (status >= 0 && WIFSIGNALED(status))
        text += "was ended by signal " + std::to_string(WTERMSIG(status));
    else
        text += "could not be waited for";
    if (!lastLine.empty()) text += ": " + lastLine;
    return text;
}

std::string TimeLimitText(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

}  // namespace

void PrinterChannel::Open() {
    if (!fixed_) {
        const char* setting = std::getenv("TABULON_PRINTER");
        target_ = setting ? setting : "";
        fixed_ = true;
    }
    std::string target = target_.empty() ? kDefaultPrinter : target_;
    auto stream = std::make_unique<Stream>();
    if (target.starts_with('|')) {
        const Command command = StartCommand(target.substr(1));
        if (command.error != 0)
            Fail(kUnavailable, SystemError("cannot start the print command", command.error));
        stream->fd = command.fd;
        stream->pid = command.pid;
        stream->errFd = command.errFd;
    } else {
        stream->fd = OpenPath(target);
        if (stream->fd < 0) Fail(kUnavailable, SystemError("cannot open " + target, errno));
    }
    stream_ = std::move(stream);
}

void PrinterChannel::Send(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!stream_) Open();
    const auto limit = std::chrono::milliseconds(timeLimitMs_);
    auto lastProgress = Clock::now();
    bool refused = false;  // the last wait said writable, yet the write would block
    // A command is stopped on the way out rather than left printing.
    auto exitNow = [this] {
        stream_->Stop();
        stream_.reset();
        ExitForPendingSignal();
    };
    int failure = 0;
    std::string cause;
    const std::string name = target_.empty() ? kDefaultPrinter : target_;
    while (!bytes.empty()) {
        ssize_t n = ::write(stream_->fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastProgress = Clock::now();
            refused = false;
            continue;
        }
        if (n == 0) {
            failure = code::kDeviceError;
            cause = "cannot write to " + name + ": it takes no bytes";
            break;
        }
        if (errno == EINTR) {
            if (PendingExitSignal() != 0) exitNow();
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = CodeForWriteErrno(errno, stream_->fd);
            cause = SystemError("cannot write to " + name, errno);
            break;
        }
        const auto left = limit - (Clock::now() - lastProgress);
        if (left <= Clock::duration::zero()) {
            failure = kTimedOut;
            cause = name + " took no bytes for " + TimeLimitText(timeLimitMs_);
            break;
        }
        Wake w;
        if (refused) {
            w = WaitOn(-1, 0, std::min<Clock::duration>(left, kRefusedPause), true, stream_->errFd,
                       &stream_->errors);
            refused = false;
        } else {
            w = WaitOn(stream_->fd, POLLOUT, left, true, stream_->errFd, &stream_->errors);
            refused = w == Wake::kReady;
        }
        if (w == Wake::kExitRequested) exitNow();
    }
    if (failure == 0) return;
    // A command that failed is given up (and stopped when it hangs); the
    // next output starts it again. Devices and files stay open.
    if (stream_->pid >= 0) {
        std::unique_ptr<Stream> job = std::move(stream_);
        if (failure == kTimedOut) {
            job->Stop();
        } else {
            const Outcome outcome = job->Close(timeLimitMs_);
            if (outcome.how == Ended::kExitRequested) ExitForPendingSignal();
            // A command that has gone says best why.
            if (outcome.how == Ended::kExited)
                cause =
                    WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0
                        ? "print command \"" + name.substr(1) + "\" ended before taking every byte"
                        : CommandEnd(name.substr(1), outcome.status, job->errors.Line());
        }
    }
    Fail(failure, cause);
}

void PrinterChannel::WriteText(std::string_view text, bool lineEnd) {
    Send(text);
    column_ += static_cast<int>(text.size());
    if (lineEnd) {
        Send("\r\n");
        column_ = 1;
    }
}

void PrinterChannel::WriteNumber(long value, bool lineEnd) {
    WriteText(SignedNumber(value), lineEnd);
}

void PrinterChannel::TabTo(int column) {
    if (column < 1 || column > kColumns) Raise(code::kIllegalFunctionCall);
    if (column_ > column) WriteText("", true);
    WriteText(std::string(column - column_, ' '));
}

void PrinterChannel::EndJob() {
    if (!stream_ || stream_->pid < 0) return;
    std::unique_ptr<Stream> job = std::move(stream_);
    const Outcome outcome = job->Close(timeLimitMs_);
    switch (outcome.how) {
        case Ended::kExited:
            if (!WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 0)
                Fail(kUnavailable,
                     CommandEnd(target_.substr(1), outcome.status, job->errors.Line()));
            return;
        case Ended::kTimeUp:
            Fail(kTimedOut, "print command \"" + target_.substr(1) + "\" did not end within " +
                                TimeLimitText(timeLimitMs_));
        case Ended::kExitRequested:
            ExitForPendingSignal();
    }
}

}  // namespace tabulon
