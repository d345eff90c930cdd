#include "e2e/command_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

[[noreturn]] void Exec(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TABULON_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TABULON_BINARY, argv.data());
    _exit(127);
}

void Redirect(const std::string& path, int flags, int to) {
    const int fd = open(path.c_str(), flags, 0600);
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
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

int WaitStatus(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
    }
    return StatusOf(raw);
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
        Exec(args, o.env);
    }
    CommandRun run;
    int raw = 0;
    struct rusage usage {};
    while (wait4(pid, &raw, 0, &usage) < 0) {
    }
    run.status = StatusOf(raw);
    run.peakKib = usage.ru_maxrss;
    run.out = Slurp(io.File("out"));
    run.err = Slurp(io.File("err"));
    return run;
}

pid_t StartTabulon(const std::vector<std::string>& args, const std::string& inputFile) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        Redirect(inputFile, O_RDONLY, STDIN_FILENO);
        Redirect("/dev/null", O_WRONLY, STDOUT_FILENO);
        Redirect("/dev/null", O_WRONLY, STDERR_FILENO);
        Exec(args, {});
    }
    return pid;
}

}  // namespace tabulon::test
