/*
 * Forks children with redirected descriptors and reduces each raw wait status to one number a test
 * can compare. RunTabulon gives its child files in a fresh temporary directory, waits, and reads
 * back what was written; StartTabulon returns at once and leaves the pid to WaitStatus or
 * WaitStatusWithin. The read end from StartPipeWriter can serve as stdinFd, which makes the
 * program read from a live pipe. Children leave through execv or _exit, which skip destructors, so
 * the temporary directory stays the parent's to remove.
 */
#include "e2e/command_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

[[noreturn]] void Exec(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // putenv keeps the pointer instead of copying the text, so these strings must stay alive until
    // execv has taken the environment.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TABULON_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TABULON_BINARY, argv.data());
    _exit(127);
}

// In the child, before the exec: see CommandOptions::memoryCeiling.
void SetMemoryCeiling(std::size_t bytes, [[maybe_unused]] std::vector<std::string>& env) {
    if (bytes == 0) return;
#if defined(__SANITIZE_ADDRESS__)
    const char* given = std::getenv("ASAN_OPTIONS");
    // The shift rounds down to whole MiB, so 512 KiB would give 0; the max raises that to 1.
    // Appending keeps the options already given.
    env.push_back("ASAN_OPTIONS=" + std::string(given ? given : "") + ":max_allocation_size_mb=" +
                  std::to_string(std::max<std::size_t>(bytes >> 20, 1)));
#else
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

void Redirect(const std::string& path, int flags, int to) {
    const int fd = open(path.c_str(), flags, 0600);
    // 126 tells a failed redirection from the 127 of a failed execv.
    if (fd < 0 || dup2(fd, to) < 0) _exit(126);
    close(fd);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int StatusOf(int raw) {
    // A child killed by SIGKILL (9) gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

PipeWriter StartPipeWriter(const std::function<void(const PutBytes& put)>& write) {
    int fds[2];
    // Close-on-exec keeps both ends out of programs started later; a stray copy of the write end
    // would hold back the reader's end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) return {-1, -1};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {-1, -1};
    }
    if (pid == 0) {
        // An ignored SIGPIPE is inherited across fork; the default must be back for a vanished
        // reader to kill this child.
        std::signal(SIGPIPE, SIG_DFL);
        close(fds[0]);
        write([&](std::string_view s) {
            // A write may take only part of the bytes, so the loop goes on from done; after EINTR
            // it repeats the same piece.
            for (std::size_t done = 0; done < s.size();) {
                const ssize_t n = ::write(fds[1], s.data() + done, s.size() - done);
                if (n < 0 && errno != EINTR) _exit(3);
                if (n > 0) done += static_cast<std::size_t>(n);
            }
        });
        _exit(0);
    }
    // While the parent held this end open, the reader would never see end of file.
    close(fds[1]);
    return {fds[0], pid};
}

int WaitStatus(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    return StatusOf(raw);
}

// Polls every 5 ms and checks at least once, even with a zero limit. An empty result also covers a
// waitpid error other than EINTR.
std::optional<int> WaitStatusWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        const pid_t r = waitpid(pid, &raw, WNOHANG);
        if (r == pid) return StatusOf(raw);
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

CommandRun RunTabulon(const std::vector<std::string>& args, const CommandOptions& o) {
    TempDir io;
    io.Write("in", o.input);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (o.stdinFd >= 0)
            dup2(o.stdinFd, STDIN_FILENO);
        else
            Redirect(io.File("in"), O_RDONLY, STDIN_FILENO);
        if (o.stdoutFd >= 0)
            dup2(o.stdoutFd, STDOUT_FILENO);
        else
            Redirect(io.File("out"), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        Redirect(io.File("err"), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        std::vector<std::string> env = o.env;
        SetMemoryCeiling(o.memoryCeiling, env);
        Exec(args, env);
    }
    CommandRun run;
    int raw = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone, so earlier children cannot raise the peak.
    while (wait4(pid, &raw, 0, &usage) < 0) {
    }
    run.status = StatusOf(raw);
    run.peakRssKiB = usage.ru_maxrss;
    // With stdoutFd given, no "out" file is created and run.out stays empty.
    run.out = Slurp(io.File("out"));
    run.err = Slurp(io.File("err"));
    return run;
}

pid_t StartTabulon(const std::vector<std::string>& args, const std::string& inputFile,
                   const std::vector<std::string>& env) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        Redirect(inputFile, O_RDONLY, STDIN_FILENO);
        Redirect("/dev/null", O_WRONLY, STDOUT_FILENO);
        Redirect("/dev/null", O_WRONLY, STDERR_FILENO);
        Exec(args, env);
    }
    return pid;
}

}  // namespace tabulon::test
