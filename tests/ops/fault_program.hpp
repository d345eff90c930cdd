#pragma once
// The whole program on the headless console for fault tests: its store on
// the faulty file system, and a key source that stops at the main menu once
// a ProblemBox has been dismissed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/main_loop.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "ops/session.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {

inline bool ShowsProblemBox(const Screen& screen) {
    return screen.Text(18, 15, 52).find(" We've got a problem ") != std::string::npos;
}

// Keys from a script until a ProblemBox appears; one key dismisses it, and
// the run ends at the next key wait, which is the main menu's. So the keys
// meant for the rest of an abandoned operation never reach another one.
class StopAtProblemBox : public HeadlessBackend {
  public:
    Keystroke ReadKey(bool wait) override {
        if (dismissed_) throw ScriptEnded();
        if (!frames().empty() && ShowsProblemBox(frames().back())) {
            message_ = frames().back().Text(19, 19, 46);
            dismissed_ = true;
            return Keystroke::Char('x');
        }
        return HeadlessBackend::ReadKey(wait);
    }
    const std::string& message() const { return message_; }

  private:
    bool dismissed_ = false;
    std::string message_;
};

// The whole program on the headless console, its store on the faulty file system.
struct FaultyProgram {
    // cards: the card directory, when it is not `dir` itself.
    explicit FaultyProgram(int cards = -1) : cardsFd(cards >= 0 ? cards : dir.fd()) {}

    TempDir dir;
    int cardsFd;
    FaultyFileSystem fs;
    StopAtProblemBox backend;
    Console console{backend};
    CardStore store{cardsFd, fs};
    PrinterChannel printer{dir.File("printer.out")};
    Session session{console, store, printer};

    bool ended = false;  // true when QUIT ended the program
    void Run(const std::string& keys) {
        backend.Type(keys);
        try {
            RunProgram(session);
            ended = true;
        } catch (const ScriptEnded&) {
        }
    }
    // The ProblemBox's message, or "" when none was shown.
    std::string ProblemMessage() const { return backend.message(); }
    bool MenuShown() const {
        const Screen& last = backend.frames().back();
        return last.at(10, 61).bg() == 3 && last.at(19, 19).ch == 177;
    }
};

constexpr int kSkipped = 77;

// Runs body in a forked child (for limits, mounts and users that must not
// touch the test process); its result is the child's exit status: 0 when it
// held, kSkipped when the child could not set itself up.
inline int InChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Root passes every permission check: a child that needs them checked runs
// as nobody.
inline bool BecomeNobody() {
    if (getuid() != 0) return true;
    return setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace tabulon::test
