#include "printing/print_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/broken_pipe.hpp"
#include "base/exit_request.hpp"

extern char** environ;

namespace tabulon {
namespace {

// How long a command that is told to stop may take before it is killed.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
// How often the rest of its process group is looked for meanwhile.
constexpr auto kGroupCheck = std::chrono::milliseconds(10);

void CloseFd(int& fd) {
    // Linux releases the descriptor even when close reports EINTR.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

void ErrorTail::Drain(int fd) {
    if (fd < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (char ch : std::string_view(buf, static_cast<std::size_t>(n))) {
            if (ch == '\n' || ch == '\r') {
                if (!partial_.empty()) last_ = std::move(partial_);
                partial_.clear();
            } else if (partial_.size() < kMaxLine) {
                partial_ += ch;
            }
        }
    }
}

Wake WaitOn(int fd, short events, PrinterClock::duration span, bool heedExit, int errFd,
            ErrorTail& tail) {
    // The exit signals stay blocked from the look at the request until ppoll
    // lets them in, so one that comes in between still ends the wait.
    sigset_t exits;
    sigset_t previous;
    if (heedExit) {
        sigemptyset(&exits);
        for (int sig : kExitSignals) sigaddset(&exits, sig);
        pthread_sigmask(SIG_BLOCK, &exits, &previous);
        if (PendingExitSignal() != 0) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            return Wake::ExitRequested;
        }
    }
    const auto end = PrinterClock::now() + std::max(span, PrinterClock::duration::zero());
    Wake result = Wake::NotYet;
    for (;;) {
        const auto left = std::max(end - PrinterClock::now(), PrinterClock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec t{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p[2] = {{fd, events, 0}, {errFd, POLLIN, 0}};
        const int n = ppoll(p, 2, &t, heedExit ? &previous : nullptr);
        if (heedExit && PendingExitSignal() != 0) {
            result = Wake::ExitRequested;
            break;
        }
        if (n > 0 && p[1].revents != 0) {
            tail.Drain(errFd);
            // Its standard error has ended: only the other wait is left.
            if ((p[1].revents & POLLIN) == 0) errFd = -1;
        }
        if (n > 0 && fd >= 0 && p[0].revents != 0) {
            result = Wake::Ready;
            break;
        }
        if (n == 0 || left == PrinterClock::duration::zero()) break;
    }
    if (heedExit) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

int PrintProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    IgnoreBrokenPipe();
    int in[2];
    int err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return errno;
    if (pipe2(err, O_CLOEXEC) != 0) {
        const int e = errno;
        CloseFd(in[0]);
        CloseFd(in[1]);
        return e;
    }
    // One page, the least a pipe holds: what is in it when a key stops the
    // printing still comes out, and should be little.
    fcntl(in[1], F_SETPIPE_SZ, static_cast<int>(sysconf(_SC_PAGESIZE)));
    // Only our ends wait with a time limit; the command reads and writes as usual.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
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

    std::vector<std::string> text = args;
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int e = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    CloseFd(in[0]);
    CloseFd(err[1]);
    if (e != 0) {
        CloseFd(in[1]);
        CloseFd(err[0]);
        return e;
    }
    pid_ = pid;
    input_ = in[1];
    errFd_ = err[0];
    return 0;
}

PrintProcess::~PrintProcess() {
    if (pid_ >= 0) Finish(PrinterClock::now());
    CloseAll();
}

void PrintProcess::CloseAll() {
    CloseFd(input_);
    CloseFd(errFd_);
}

// A pidfd wakes the wait when the command exits; without one (an old
// kernel) it is looked at every 20 ms.
PrintProcess::Outcome PrintProcess::WaitForExit(PrinterClock::time_point deadline, bool heedExit) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    Outcome outcome{End::TimeUp, 0};
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            outcome = {End::Exited, r == pid_ ? status : -1};
            pid_ = -1;
            break;
        }
        const auto left = deadline - PrinterClock::now();
        if (left <= PrinterClock::duration::zero()) break;
        const Wake w =
            pidfd >= 0
                ? WaitOn(pidfd, POLLIN, left, heedExit, errFd_, tail_)
                : WaitOn(-1, 0,
                         std::min<PrinterClock::duration>(left, std::chrono::milliseconds(20)),
                         heedExit, errFd_, tail_);
        if (w == Wake::ExitRequested) {
            outcome.how = End::ExitRequested;
            break;
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return outcome;
}

PrintProcess::Outcome PrintProcess::Finish(PrinterClock::time_point deadline) {
    CloseFd(input_);
    if (pid_ < 0) return {};
    const Outcome outcome = WaitForExit(deadline, true);
    if (outcome.how == End::Exited) {
        tail_.Drain(errFd_);
    } else {
        LeaveRunning();
    }
    CloseAll();
    return outcome;
}

void PrintProcess::Stop() {
    if (pid_ >= 0) {
        const pid_t group = pid_;
        // SIGTERM before its input closes, so that it never sees the end of
        // the input first and takes the job for whole.
        kill(-group, SIGTERM);
        CloseFd(input_);
        const auto deadline = PrinterClock::now() + kStopGrace;
        const bool exited = WaitForExit(deadline, false).how == End::Exited;
        // A shell may go at once; what it started has the rest of the grace
        // to end in its own way (a spooler's client to drop its job).
        while (exited && kill(-group, 0) == 0 && PrinterClock::now() < deadline)
            WaitOn(-1, 0, kGroupCheck, false, errFd_, tail_);
        kill(-group, SIGKILL);
        if (!exited) {
            int status = 0;
            while (waitpid(group, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    CloseAll();
}

void PrintProcess::LeaveRunning() {
    // The reader is a grandchild, given to init at once, so nobody has to
    // wait for it; it holds nothing of ours but that pipe.
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            dup2(errFd_, STDIN_FILENO);
            close_range(1, ~0U, 0);
            fcntl(STDIN_FILENO, F_SETFL, 0);
            char buf[4096];
            for (;;) {
                const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
                if (n <= 0 && !(n < 0 && errno == EINTR)) break;
            }
        }
        _exit(0);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    leftRunning_ = pid_;
    pid_ = -1;
}

bool Reaped(pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
}

}  // namespace tabulon
