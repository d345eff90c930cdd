// TABULON: the card file in the current directory (or -C's), on this
// terminal, or one command on it: export, import, print, check.
//
// Exit status: 0 after QUIT, a command done, or Ctrl+C while a too-small
// terminal shows the size message; 1 when the program cannot start in this
// directory, its terminal goes away or a command fails; 2 for a usage error
// or no terminal it can drive; 128 + the signal after SIGHUP, SIGTERM, SIGINT
// or SIGQUIT.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.hpp"
#include "base/broken_pipe.hpp"
#include "base/program_exit.hpp"
#include "base/say.hpp"
#include "cli/arguments.hpp"
#include "cli/command.hpp"
#include "console/console.hpp"
#include "ops/session.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "store/directory_lock.hpp"
#include "terminal/terminal_backend.hpp"

namespace {

using tabulon::Say;

// -C DIR: the program works there as if started there, as the standard
// tools do; relative paths (import's FILE, a printer file) count from there.
bool EnterDirectory(const std::string& dir) {
    if (dir.empty() || ::chdir(dir.c_str()) == 0) return true;
    Say(tabulon::cli::UsageError("-C " + dir + ": " + std::strerror(errno)));
    return false;
}

int RunCommand(const tabulon::cli::Arguments& a) {
    try {
        return a.command->run(a);
    } catch (const std::bad_alloc&) {
        Say("out of memory");
    } catch (const std::exception& e) {
        Say(e.what());
    }
    return 1;
}

int RunScreen() {
    using namespace tabulon;

    if (std::string refusal = TerminalBackend::Refusal(); !refusal.empty()) {
        Say(refusal);
        return 2;
    }

    const int dirfd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        Say(std::string("cannot open the current directory: ") + std::strerror(errno));
        return 1;
    }
    // Only another program holding the lock stops us. Where the file system
    // cannot lock at all, there is nothing to do but go on without the lock.
    DirectoryLock lock(dirfd);
    if (lock.error() == EWOULDBLOCK) {
        Say(kDirectoryInUse);
        close(dirfd);
        return 1;
    }

    int status = 1;
    std::string message;
    try {
        TerminalBackend terminal;
        Console console(terminal);
        CardStore store(dirfd);
        PrinterChannel printer;
        Session session{console, store, printer};
        try {
            status = RunProgram(session);
        } catch (const ProgramExit& e) {
            status = e.status;
            message = terminal.exitMessage();
        } catch (const std::exception& e) {
            message = e.what();
        }
        store.CloseAll();
        // The printer and the terminal are put back on the way out of this block.
    } catch (const std::exception& e) {
        if (message.empty()) message = e.what();
        if (status == 0) status = 1;
    }
    close(dirfd);
    if (!message.empty()) Say(message);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tabulon;

    IgnoreBrokenPipe();

    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const cli::ParsedArguments parsed = cli::ParseArguments(args);
    if (!parsed.error.empty()) {
        Say(parsed.error);
        return 2;
    }
    const cli::Arguments& a = parsed.arguments;
    if (a.task == cli::Task::Help) {
        std::fputs(std::string(cli::UsageText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (a.task == cli::Task::Version) {
        std::printf("%s\n", cli::VersionText().c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!EnterDirectory(a.directory)) return 2;
    if (a.task == cli::Task::Command) return RunCommand(a);
    return RunScreen();
}
