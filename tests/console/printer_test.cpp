/*
 * The tests drive a PrinterChannel against real targets: files in a temporary directory, device
 * paths, and shell commands given after a leading "|". Output goes in through WriteText,
 * WriteNumber and TabTo, EndJob or the channel's end closes the job, and the bytes are then read
 * back from disk. Errors come out as codes through RaisedCode, or as an exit status through
 * ExitStatusOf when a signal asks the program to stop. The later tests run commands that refuse to
 * finish, and use StubbornCommand, GroupIsGone and NoChildLeft to check that no process outlives
 * its job.
 */
#include "console/printer.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "base/run_error.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

// Codes that show the general message rather than one of their own.
bool IsGeneral(int c) {
    // A code in this list has a message of its own, so a test that expects the general message
    // must see a code outside it.
    for (int own : {5, 7, 9, 25, 27, 53, 57})
        if (c == own) return false;
    return true;
}

struct PrinterTest : ::testing::Test {
    // Has to stand before `out`, whose initialiser asks this directory for a path; members are
    // built in the order they are declared.
    test::TempDir dir;
    std::string out = dir.File("printer.out");
};

TEST_F(PrinterTest, LinesEndWithCrLfAndNumbersAreSigned) {
    {
        // The inner block ends the channel before the file is read, so the comparison sees
        // everything it wrote.
        PrinterChannel p(out);
        p.WriteText("First line", true);
        p.WriteText("Second");
        p.WriteText(" line", true);
        p.WriteNumber(7);
        p.WriteNumber(-12);
        // A number takes a blank or a minus in front and a blank behind: " 7 ", "-12 " and " 0 "
        // join to " 7 -12  0 ", which is why two blanks stand before the zero.
        p.WriteNumber(0, true);
        EXPECT_EQ(p.column(), 1);
    }
    EXPECT_EQ(dir.Read("printer.out"), "First line\r\nSecond line\r\n 7 -12  0 \r\n");
}

TEST_F(PrinterTest, TabToKeepsItsOwnColumn) {
    {
        PrinterChannel p(out);
        p.WriteText(std::string(30, 'x'));
        EXPECT_EQ(p.column(), 31);
        p.TabTo(22);  // past the column: a line end, then 21 blanks
        EXPECT_EQ(p.column(), 22);
        p.TabTo(22);  // already there: nothing
        p.WriteText("A");
        // "A" went to column 22 and left the column at 23, so reaching 26 takes three blanks and
        // "B" lands in column 26.
        p.TabTo(26);
        p.WriteText("B", true);
    }
    EXPECT_EQ(dir.Read("printer.out"),
              std::string(30, 'x') + "\r\n" + std::string(21, ' ') + "A" + "   B\r\n");
}

TEST_F(PrinterTest, TabToOutsideTheRowIsAnIllegalCall) {
    PrinterChannel p(out);
    EXPECT_EQ(test::RaisedCode([&] { p.TabTo(0); }), code::kIllegalFunctionCall);
    // 0 and 81 are the nearest values outside a row of 80 columns, one on each side.
    EXPECT_EQ(test::RaisedCode([&] { p.TabTo(81); }), code::kIllegalFunctionCall);
}

TEST_F(PrinterTest, FileOpensAtTheFirstOutputAndCollectsEveryPrint) {
    dir.Write("printer.out", "old\r\n");
    {
        PrinterChannel p(out);
        // An empty text counts as no output, and the old content must still be there after it.
        p.WriteText("");
        EXPECT_EQ(dir.Read("printer.out"), "old\r\n");
        p.WriteText("one", true);
        p.EndJob();  // a file stays open
        p.WriteText("two", true);
    }
    // A second channel on the same path has to append, or the lines of the first would be lost. It
    // is still open when the file is read, so a finished line must reach the file without waiting
    // for the channel's end.
    PrinterChannel again(out);
    again.WriteText("three", true);
    EXPECT_EQ(dir.Read("printer.out"), "old\r\none\r\ntwo\r\nthree\r\n");

    PrinterChannel unused(dir.File("never.out"));
    EXPECT_FALSE(dir.Exists("never.out"));
}

TEST_F(PrinterTest, DefaultChannelReadsTheSettingAtTheFirstOutput) {
    const char* saved = std::getenv("TABULON_PRINTER");
    // The value is copied because setenv may overwrite or move the text that getenv pointed to.
    // From here on `saved` serves only to tell whether the variable was set.
    std::string keep = saved ? saved : "";
    // Built before the variable is set: a channel that read the setting in its constructor would
    // miss the path given on the next line.
    PrinterChannel p;
    setenv("TABULON_PRINTER", out.c_str(), 1);
    p.WriteText("hello", true);
    if (saved) {
        setenv("TABULON_PRINTER", keep.c_str(), 1);
    } else {
        unsetenv("TABULON_PRINTER");
    }
    EXPECT_EQ(dir.Read("printer.out"), "hello\r\n");
}

TEST_F(PrinterTest, CommandGetsTheBytesAndIsWaitedForAtTheEndOfAJob) {
    std::string sink = dir.File("spool");
    // The quotes keep the path one shell word, and ">>" lets the command that is started again for
    // page 2 add to page 1 instead of replacing it.
    PrinterChannel p("|cat >> '" + sink + "'");
    p.WriteText("page 1", true);
    p.EndJob();
    // The file can be compared straight away only because EndJob has waited for cat to exit;
    // without that wait the bytes might still be on their way.
    EXPECT_EQ(dir.Read("spool"), "page 1\r\n");
    p.WriteText("page 2", true);  // starts the command again
    p.EndJob();
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\n");
    p.EndJob();  // no job running: nothing to do

    {
        PrinterChannel q("|cat >> '" + sink + "'");
        q.WriteText("page 3", true);
    }  // the channel's end waits for the command too
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\npage 3\r\n");
}

TEST_F(PrinterTest, CommandThatFailsIsReportedAtTheEndOfTheJob) {
    // cat drains its input first, so the write succeeds and the exit status is the one sign of
    // failure, which cannot be known before EndJob.
    PrinterChannel p("|cat > /dev/null; exit 3");
    p.WriteText("x", true);
    int c = test::RaisedCode([&] { p.EndJob(); });
    EXPECT_NE(c, 0);
    EXPECT_TRUE(IsGeneral(c)) << c;
}

TEST_F(PrinterTest, Failures) {
    // 1048576 bytes are more than a Linux pipe holds by default (65536), so a write to a command
    // that does not read cannot simply vanish into the buffer.
    const std::string big(1 << 20, 'x');
    struct Case {
        std::string target;
        int code;  // 0: any code with the general message
    };
    // /dev/full answers a write with "no space left", the one case here with a code of its own.
    // The others fail at the pipe or at opening, and share the general message.
    const Case cases[] = {
        {"/dev/full", code::kOutOfPaper},
        {"|true", 0},  // the command has gone: EPIPE
        {"|exit 3", 0},
        {dir.File("no/such/dir/out"), 0},  // cannot be opened
        {"/dev/tabulon-no-such-printer", 0},
    };
    for (const auto& c : cases) {
        PrinterChannel p(c.target);
        int raised = test::RaisedCode([&] { p.WriteText(big, true); });
        if (c.code != 0) {
            EXPECT_EQ(raised, c.code) << c.target;
        } else {
            EXPECT_NE(raised, 0) << c.target;
            EXPECT_TRUE(IsGeneral(raised)) << c.target << ": " << raised;
        }
    }
    // A device path is never created.
    EXPECT_NE(access("/dev/tabulon-no-such-printer", F_OK), 0);
}

TEST_F(PrinterTest, FailureCauseSaysWhatWasDoneAndWhy) {
    struct Case {
        std::string target;
        std::string cause;
    };
    // In the third case "first" is missing between the status and the quoted text: the cause
    // carries the last line of the command's error output, even without a line end. In the fourth,
    // $$ is the shell's own pid, so the shell itself dies by the signal.
    const Case cases[] = {
        {"/dev/full", "cannot write to /dev/full: No space left on device"},
        {dir.File("no/such/out"),
         "cannot open " + dir.File("no/such/out") + ": No such file or directory"},
        {"|cat >/dev/null; echo first >&2; printf 'lp: no default destination' >&2; exit 3",
         "exited with status 3: lp: no default destination"},
        {"|cat >/dev/null; kill -9 $$", "was ended by signal 9"},
        {"|true", "ended before taking every byte"},
    };
    for (const auto& c : cases) {
        PrinterChannel p(c.target);
        EXPECT_EQ(p.FailureCause(), "");
        // Both calls share one lambda because the targets fail at different points: /dev/full
        // while writing, "exit 3" only when the job ends.
        const int raised = test::RaisedCode([&] {
            p.WriteText(std::string(1 << 20, 'x'), true);
            p.EndJob();
        });
        EXPECT_NE(raised, 0) << c.target;
        EXPECT_NE(p.FailureCause().find(c.cause), std::string::npos)
            << c.target << ": " << p.FailureCause();
    }
}

TEST_F(PrinterTest, CommandThatTakesNoBytesTimesOutAndIsStopped) {
    // sleep does not read its input, so the pipe fills and the large write below blocks until the
    // limit runs out.
    PrinterChannel p("|sleep 30");
    p.SetTimeLimit(200);
    int c = test::RaisedCode([&] { p.WriteText(std::string(1 << 20, 'x')); });
    EXPECT_NE(c, 0);
    EXPECT_TRUE(IsGeneral(c)) << c;
    // The hung command was ended, so the next job can start afresh.
    p.SetTimeLimit(10000);
    EXPECT_EQ(test::RaisedCode([&] { p.EndJob(); }), 0);
}

// A command that keeps running after its input ends, and notes its process
// group so the test can tell that the whole group is gone afterwards.
struct StubbornCommand {
    std::string pidFile;
    std::string body;  // what the shell runs after noting its pid
    // The redirection runs before the body, so the pid is on disk even when the body never
    // returns.
    std::string Target() const { return "|echo $$ > '" + pidFile + "'; " + body; }
    // Waits for the shell to note its pid (its process group), up to 5 s.
    pid_t Group() const {
        for (int i = 0; i < 500; ++i) {
            // Starts again from 0 on each try: a file that is missing or still empty leaves no
            // positive number, and the loop waits another 10 ms.
            pid_t pid = 0;
            std::ifstream(pidFile) >> pid;
            if (pid > 0) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // 0 says the pid never appeared. GroupIsGone refuses it, so a command that never started
        // cannot pass for one that was stopped.
        return 0;
    }
};

// No process of the group is still running. What the shell started is left
// to init to reap, so zombies do not count.
bool GroupIsGone(pid_t group) {
    if (group <= 0) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // Entries of /proc that are not processes have no such file, and a process may end between
        // the listing and the read; both are passed over.
        if (!std::getline(in, stat)) continue;
        // After the command name: state, parent, process group.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        // The command name may itself hold blanks or brackets, hence the cut at the last one: "42
        // (a b) S 1 42" leaves " S 1 42", read as state S, parent 1, group 42.
        char state = 0;
        pid_t parent = 0;
        pid_t pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z') return false;
    }
    return true;
}

bool NoChildLeft() {
    int status = 0;
    // waitpid gives 0 while a child still runs and a pid for one that ended unreaped; only -1 with
    // ECHILD means there is none. It asks about the children of the whole test process, not just
    // the printer's.
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST_F(PrinterTest, CommandThatOutlivesItsInputIsStoppedAtTheTimeLimit) {
    // The second ignores SIGTERM, so only SIGKILL ends it.
    for (const char* body : {"sleep 1000", "trap '' TERM; sleep 1000"}) {
        StubbornCommand cmd{dir.File("pid"), body};
        PrinterChannel p(cmd.Target());
        p.SetTimeLimit(300);
        // Three letters and a line end fit in the pipe, so this write returns at once and the time
        // limit is met in EndJob.
        p.WriteText("job", true);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(test::RaisedCode([&] { p.EndJob(); }), code::kDeviceTimeout) << body;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << body;
        EXPECT_TRUE(GroupIsGone(cmd.Group())) << body;
        EXPECT_TRUE(NoChildLeft()) << body;
        EXPECT_EQ(test::RaisedCode([&] { p.EndJob(); }), 0) << body;  // nothing left to wait for
    }
}

TEST_F(PrinterTest, ChannelEndDoesNotWaitForeverForACommand) {
    StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
    const auto start = std::chrono::steady_clock::now();
    {
        PrinterChannel p(cmd.Target());
        p.SetTimeLimit(300);
        // No EndJob follows: the channel's destructor has to apply the limit and stop the command.
        p.WriteText("job", true);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(GroupIsGone(cmd.Group()));
    EXPECT_TRUE(NoChildLeft());
}

// Notes SIGTERM as the terminal's handler does, for as long as it lives.
struct ExitSignalNoted {
    struct sigaction previous {};
    ExitSignalNoted() {
        // A request left over from earlier would end the first wait of the test before any signal
        // was sent.
        ClearExitRequest();
        struct sigaction sa {};
        // sa_flags stays zero, so SA_RESTART is off and a blocking call interrupted by the signal
        // returns with EINTR instead of carrying on.
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = [](int sig) { NoteExitSignal(sig); };
        sigaction(SIGTERM, &sa, &previous);
    }
    ~ExitSignalNoted() {
        // The old handler goes back first; clearing first would let a signal arriving in between
        // leave a request behind for the next test.
        sigaction(SIGTERM, &previous, nullptr);
        ClearExitRequest();
    }
};

// The status of the ProgramExit that `f` throws, if any.
std::optional<int> ExitStatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramExit& e) {
        return e.status;
    } catch (const RunError&) {
    }
    // Reached both when `f` returns normally and when it raises a RunError, so a timeout cannot be
    // mistaken for an exit.
    return std::nullopt;
}

TEST_F(PrinterTest, ExitSignalEndsEveryPrinterWait) {
    struct Case {
        const char* what;
        std::function<void(PrinterChannel&)> wait;
    };
    const Case cases[] = {
        {"end of job", [](PrinterChannel& p) { p.EndJob(); }},
        {"full pipe", [](PrinterChannel& p) { p.WriteText(std::string(1 << 20, 'x')); }},
    };
    for (const auto& c : cases) {
        // Declared before the channel and therefore destroyed after it, so the handler is still in
        // place while the channel shuts down.
        ExitSignalNoted noted;
        StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
        PrinterChannel p(cmd.Target());
        // Far above the 5 s allowed below, so a wait that ends in time was ended by the signal and
        // not by the limit.
        p.SetTimeLimit(60000);
        p.WriteText("job", true);
        const pthread_t self = pthread_self();
        std::thread sender([self] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Aimed at the thread that waits. A signal sent to the whole process could be
            // delivered to the sender thread and interrupt nothing.
            pthread_kill(self, SIGTERM);
        });
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> status = ExitStatusOf([&] { c.wait(p); });
        // ExitStatusOf has caught the exit, so this line is reached; a std::thread destroyed while
        // still joinable would terminate the program.
        sender.join();
        // The shell's convention for death by signal: SIGTERM is 15, so the status is 143.
        EXPECT_EQ(status, 128 + SIGTERM) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        EXPECT_TRUE(GroupIsGone(cmd.Group())) << c.what;
        EXPECT_TRUE(NoChildLeft()) << c.what;
    }
}

TEST_F(PrinterTest, ExitRequestedBeforeTheWaitEndsItAtOnce) {
    ExitSignalNoted noted;
    StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
    PrinterChannel p(cmd.Target());
    p.SetTimeLimit(60000);
    p.WriteText("job", true);
    // Read before the request is made, since the shell may be killed at once afterwards and must
    // have noted its pid by then.
    const pid_t group = cmd.Group();
    // Sets the request without a real signal, so no call gets interrupted: EndJob has to look at
    // the request itself before it waits. SIGHUP is 1, which gives status 129.
    NoteExitSignal(SIGHUP);
    EXPECT_EQ(ExitStatusOf([&] { p.EndJob(); }), 128 + SIGHUP);
    EXPECT_TRUE(GroupIsGone(group));
}

}  // namespace
}  // namespace tabulon
