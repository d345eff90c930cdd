// TABULON: the card file in the current directory, on this terminal.
//
// Exit status: 0 after QUIT, or Ctrl+C while a too-small terminal shows
// the size message; 1 when the program cannot start in this directory or
// its terminal goes away; 2 when this is no terminal it can drive; 128 + the
// signal after SIGHUP, SIGTERM, SIGINT or SIGQUIT.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/main_loop.hpp"
#include "base/program_exit.hpp"
#include "console/console.hpp"
#include "console/printer.hpp"
#include "console/terminal_backend.hpp"
#include "ops/session.hpp"
#include "store/card_store.hpp"
#include "store/directory_lock.hpp"

namespace {

void Say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main() {
    using namespace tabulon;

    // A printer command that has gone must show as an error, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    if (std::string refusal = TerminalBackend::Refusal(); !refusal.empty()) {
        Say(refusal);
        return 2;
    }

    const int dirfd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        Say(std::string("tabulon: cannot open the current directory: ") + std::strerror(errno));
        return 1;
    }
    // Only another program holding the lock stops us. Where the file system
    // cannot lock at all, there is nothing to do but go on without the lock.
    DirectoryLock lock(dirfd);
    if (lock.error() == EWOULDBLOCK) {
        Say("tabulon: another TABULON is already using the card files in this directory");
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
            message = std::string("tabulon: ") + e.what();
        }
        store.CloseAll();
        // The printer and the terminal are put back on the way out of this block.
    } catch (const std::exception& e) {
        if (message.empty()) message = std::string("tabulon: ") + e.what();
        if (status == 0) status = 1;
    }
    close(dirfd);
    if (!message.empty()) Say(message);
    return status;
}
