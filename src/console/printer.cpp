#include "console/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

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

}  // namespace

// An open printer: a device or file descriptor, or the input pipe of a
// command with the command's process.
struct PrinterChannel::Stream {
    int fd = -1;
    pid_t pid = -1;  // the command, in its own process group; -1 for a device or file

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { Finish(false); }

    // Closes the stream; for a command, waits for it (ending its process
    // group first when `stop`) and tells whether it exited with status 0.
    bool Finish(bool stop) {
        CloseFd(fd);
        fd = -1;
        if (pid < 0) return true;
        if (stop) kill(-pid, SIGTERM);
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        pid = -1;
        return r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    if (fd < 0) Raise(kUnavailable);
    return fd;
}

struct Command {
    int fd;     // the pipe into the command's standard input
    pid_t pid;  // also the id of its process group
};

// Runs the command by /bin/sh with its standard input reading from a pipe.
// Its output goes to /dev/null so that it cannot write over the screen, and
// its own process group keeps the terminal's Ctrl+C away from it.
Command StartCommand(const std::string& command) {
    IgnoreSigpipe();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Raise(kUnavailable);
    // Only our end waits with a time limit; the command reads as usual.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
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
    if (err != 0) {
        CloseFd(ends[1]);
        Raise(kUnavailable);
    }
    return {ends[1], pid};
}

}  // namespace

PrinterChannel::PrinterChannel() = default;

PrinterChannel::PrinterChannel(std::string target) : target_(std::move(target)), fixed_(true) {}

PrinterChannel::~PrinterChannel() = default;

void PrinterChannel::Open() {
    if (!fixed_) {
        const char* setting = std::getenv("TABULON_PRINTER");
        target_ = setting ? setting : "";
        fixed_ = true;
    }
    std::string target = target_.empty() ? kDefaultPrinter : target_;
    auto stream = std::make_unique<Stream>();
    if (target.starts_with('|')) {
        Command command = StartCommand(target.substr(1));
        stream->fd = command.fd;
        stream->pid = command.pid;
    } else {
        stream->fd = OpenPath(target);
    }
    stream_ = std::move(stream);
}

void PrinterChannel::Send(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!stream_) Open();
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::milliseconds(timeLimitMs_);
    auto lastProgress = Clock::now();
    int failure = 0;
    while (!bytes.empty()) {
        ssize_t n = ::write(stream_->fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastProgress = Clock::now();
            continue;
        }
        if (n == 0) {
            failure = code::kDeviceError;
            break;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = CodeForWriteErrno(errno, stream_->fd);
            break;
        }
        auto left = limit - (Clock::now() - lastProgress);
        int waitMs =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
        pollfd p{stream_->fd, POLLOUT, 0};
        if (waitMs <= 0 || (poll(&p, 1, waitMs) == 0 && Clock::now() - lastProgress >= limit)) {
            failure = kTimedOut;
            break;
        }
    }
    if (failure == 0) return;
    // A command that failed is given up (and stopped when it hangs); the
    // next output starts it again. Devices and files stay open.
    if (stream_->pid >= 0) {
        stream_->Finish(failure == kTimedOut);
        stream_.reset();
    }
    Raise(failure);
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
    if (!job->Finish(false)) Raise(kUnavailable);
}

}  // namespace tabulon
