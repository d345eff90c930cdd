#include "printing/printer.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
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
    for (int own : {5, 7, 9, 25, 27, 53, 57})
        if (c == own) return false;
    return true;
}

struct PrinterTest : ::testing::Test {
    test::TempDir dir;
    std::string out = dir.File("printer.out");
};

TEST_F(PrinterTest, LinesEndWithCrLfAndNumbersAreSigned) {
    {
        PrinterChannel p(out);
        p.WriteText("First line");
        p.EndLine();
        p.WriteText("Second");
        p.WriteText(" line");
        p.EndLine();
        p.WriteNumber(7);
        p.WriteNumber(-12);
        p.WriteNumber(0);
        p.EndLine();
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
        p.TabTo(26);
        p.WriteText("B");
        p.EndLine();
    }
    EXPECT_EQ(dir.Read("printer.out"),
              std::string(30, 'x') + "\r\n" + std::string(21, ' ') + "A" + "   B\r\n");
}

TEST_F(PrinterTest, TabToOutsideTheRowIsAnIllegalCall) {
    PrinterChannel p(out);
    EXPECT_EQ(test::RaisedCode([&] { p.TabTo(0); }), code::kIllegalFunctionCall);
    EXPECT_EQ(test::RaisedCode([&] { p.TabTo(81); }), code::kIllegalFunctionCall);
}

TEST_F(PrinterTest, FileIsOpenedForEachJobAndAppendedTo) {
    dir.Write("printer.out", "old\r\n");
    PrinterChannel p(out);
    p.WriteText("");
    EXPECT_EQ(dir.Read("printer.out"), "old\r\n");
    p.WriteText("one");
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("printer.out"), "old\r\none\r\n");

    // Moved away between two jobs: the next starts a new file.
    std::filesystem::rename(out, dir.File("moved.out"));
    p.WriteText("two");
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("moved.out"), "old\r\none\r\n");
    EXPECT_EQ(dir.Read("printer.out"), "two\r\n");

    // Deleted between two jobs: the same.
    dir.Remove("printer.out");
    p.WriteText("three");
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("printer.out"), "three\r\n");

    // A link to a file yet to be made: the file is made.
    std::filesystem::create_symlink(dir.File("target.out"), dir.File("link.out"));
    PrinterChannel viaLink(dir.File("link.out"));
    viaLink.WriteText("four");
    viaLink.EndLine();
    viaLink.EndJob();
    EXPECT_EQ(dir.Read("target.out"), "four\r\n");

    PrinterChannel unused(dir.File("never.out"));
    EXPECT_FALSE(dir.Exists("never.out"));
}

// Sets an environment variable for as long as it lives.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> saved;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        if (const char* old = std::getenv(name.c_str())) saved = old;
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST_F(PrinterTest, DefaultChannelReadsTheSettingAtEachJob) {
    PrinterChannel p;
    {
        ScopedEnv printer("TABULON_PRINTER", out.c_str());
        p.WriteText("hello");
        p.EndLine();
        p.EndJob();
    }
    ScopedEnv printer("TABULON_PRINTER", dir.File("second.out").c_str());
    p.WriteText("again");
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("printer.out"), "hello\r\n");
    EXPECT_EQ(dir.Read("second.out"), "again\r\n");
}

// Unset, without a parallel printer: the spooler's lp, in UTF-8.
TEST_F(PrinterTest, UnsetPrintsThroughLpInUtf8) {
    if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has /dev/lp0";
    test::TempDir bin;
    bin.Write("lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.File("args") + "'\ncat > '" +
                        dir.File("input") + "'\n");
    chmod(bin.File("lp").c_str(), 0755);
    ScopedEnv printer("TABULON_PRINTER", nullptr);
    {
        ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
        PrinterChannel p;
        // Code page 437 letters, a picture character, code 0, then the line end.
        p.WriteText("M\x81ller \x9c\x01\xdb");
        p.WriteText(std::string("\0!", 2));
        p.EndLine();
        p.TabTo(3);
        p.WriteText("x");
        p.EndLine();
        p.WriteLines("\x0e\x81\r\n\r\n");
        p.EndJob();
    }
    EXPECT_EQ(dir.Read("args"), "-s\n");
    EXPECT_EQ(dir.Read("input"), "M\u00fcller \u00a3\u263a\u2588 !\r\n  x\r\n\u266b\u00fc\r\n\r\n");

    // Without lp either, the general message, and a cause saying so.
    test::TempDir empty;
    ScopedEnv path("PATH", empty.path().c_str());
    PrinterChannel none;
    const auto e = test::Raised([&] {
        none.WriteText("x");
        none.EndLine();
    });
    ASSERT_TRUE(e);
    EXPECT_TRUE(IsGeneral(e->code())) << e->code();
    EXPECT_EQ(e->file(), "printer");
    EXPECT_NE(e->cause().find("no lp"), std::string::npos) << e->what();
}

TEST_F(PrinterTest, RefusedFileIsNeverWrittenNorLeftBehind) {
    dir.Write("card.dat", "CARDS");
    struct stat card {};
    ASSERT_EQ(stat(dir.File("card.dat").c_str(), &card), 0);
    std::filesystem::create_symlink(dir.File("card.dat"), dir.File("link"));
    const std::string missing = dir.File("missing");
    for (const std::string& target : {dir.File("card.dat"), dir.File("link"), missing}) {
        PrinterChannel p(target);
        // The missing one is refused too, once made: as a card file yet to be written.
        p.RefuseFiles([&](dev_t d, ino_t i) {
            struct stat now {};
            return (d == card.st_dev && i == card.st_ino) ||
                   (stat(missing.c_str(), &now) == 0 && now.st_ino == i);
        });
        const auto e = test::Raised([&] {
            p.WriteText("PRINT-OUT");
            p.EndLine();
        });
        ASSERT_TRUE(e) << target;
        EXPECT_TRUE(IsGeneral(e->code())) << target << ": " << e->code();
        EXPECT_NE(e->cause().find("card files"), std::string::npos) << e->what();
    }
    EXPECT_EQ(dir.Read("card.dat"), "CARDS");
    EXPECT_FALSE(dir.Exists("missing"));
}

TEST_F(PrinterTest, CommandGetsTheBytesAndIsWaitedForAtTheEndOfAJob) {
    std::string sink = dir.File("spool");
    PrinterChannel p("|cat >> '" + sink + "'");
    p.WriteText("page 1");
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("spool"), "page 1\r\n");
    p.WriteText("page 2");  // starts the command again
    p.EndLine();
    p.EndJob();
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\n");
    p.EndJob();  // no job running: nothing to do

    {
        PrinterChannel q("|cat >> '" + sink + "'");
        q.WriteText("page 3");
        q.EndLine();
    }  // the channel's end waits for the command too
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\npage 3\r\n");
}

TEST_F(PrinterTest, CommandThatFailsIsReportedAtTheEndOfTheJob) {
    PrinterChannel p("|cat > /dev/null; exit 3");
    p.WriteText("x");
    p.EndLine();
    int c = test::RaisedCode([&] { p.EndJob(); });
    EXPECT_NE(c, 0);
    EXPECT_TRUE(IsGeneral(c)) << c;
}

TEST_F(PrinterTest, Failures) {
    const std::string big(1 << 20, 'x');
    struct Case {
        std::string target;
        int code;  // 0: any code with the general message
    };
    const Case cases[] = {
        {"/dev/full", code::kOutOfPaper},
        {"|true", 0},  // the command has gone: EPIPE
        {"|exit 3", 0},
        {dir.File("no/such/dir/out"), 0},  // cannot be opened
        {"/dev/tabulon-no-such-printer", 0},
    };
    for (const auto& c : cases) {
        PrinterChannel p(c.target);
        int raised = test::RaisedCode([&] {
            p.WriteText(big);
            p.EndLine();
        });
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

TEST_F(PrinterTest, AFailureSaysWhatWasDoneAndWhy) {
    struct Case {
        std::string target;
        std::string cause;
    };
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
        const auto e = test::Raised([&] {
            p.WriteText(std::string(1 << 20, 'x'));
            p.EndLine();
            p.EndJob();
        });
        ASSERT_TRUE(e) << c.target;
        EXPECT_EQ(std::string(e->what()), "printer: " + e->cause());
        EXPECT_NE(e->cause().find(c.cause), std::string::npos) << c.target << ": " << e->what();
    }

    // A failed job leaves nothing that stops the next.
    PrinterChannel p(dir.File("later/out"));
    EXPECT_NE(test::RaisedCode([&] {
                  p.WriteText("x");
                  p.EndLine();
              }),
              0);
    std::filesystem::create_directory(dir.File("later"));
    p.WriteText("x");
    p.EndLine();
    p.EndJob();
}

TEST_F(PrinterTest, CommandThatTakesNoBytesTimesOutAndIsStopped) {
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
    std::string Target() const { return "|echo $$ > '" + pidFile + "'; " + body; }
    // Waits for the shell to note its pid (its process group), up to 5 s.
    pid_t Group() const {
        for (int i = 0; i < 500; ++i) {
            pid_t pid = 0;
            std::ifstream(pidFile) >> pid;
            if (pid > 0) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
        if (!std::getline(in, stat)) continue;
        // After the command name: state, parent, process group.
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z') return false;
    }
    return true;
}

bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// Waits up to 10 s for `done`.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// Ends a group the test left running, and reaps what it can.
void EndGroup(pid_t group) {
    if (group > 0) kill(-group, SIGKILL);
    Eventually([group] { return GroupIsGone(group); });
}

TEST_F(PrinterTest, CommandStillWorkingWhenItsInputEndsIsLeftToFinish) {
    // One reads slowly, one sleeps after reading; each outlasts the time limit.
    const std::string job = dir.File("job");
    const std::string slowReader = "while IFS= read -r line; do printf '%s\\n' \"$line\" >> '" +
                                   job + "'; sleep 0.05; done; echo end >> '" + job + "'";
    const std::string sleeper = "cat > '" + job + "'; sleep 0.6; echo end >> '" + job + "'";
    for (const std::string& body : {slowReader, sleeper}) {
        dir.Remove("job");
        dir.Remove("pid");
        StubbornCommand cmd{dir.File("pid"), body};
        PrinterChannel p(cmd.Target());
        p.SetTimeLimit(200);
        std::string expected;
        for (int i = 0; i < 12; ++i) {
            const std::string line = "line " + std::to_string(i);
            p.WriteText(line);
            p.EndLine();
            EXPECT_EQ(p.EndBlock({}), 0);
            expected += line + "\r\n";
        }
        const pid_t group = cmd.Group();
        EXPECT_EQ(test::RaisedCode([&] { p.EndJob(); }), 0) << body;
        EXPECT_FALSE(GroupIsGone(group)) << body;  // still at work, not killed
        EXPECT_TRUE(Eventually([&] { return dir.Read("job") == expected + "end\n"; }))
            << body << ": " << dir.Read("job");
        EndGroup(group);
    }
}

TEST_F(PrinterTest, FailureACommandReportsWithinTheTimeLimitIsShown) {
    PrinterChannel p("|cat > /dev/null; sleep 0.3; echo 'out of toner' >&2; exit 4");
    p.SetTimeLimit(5000);
    p.WriteText("job");
    p.EndLine();
    const auto e = test::Raised([&] { p.EndJob(); });
    ASSERT_TRUE(e);
    EXPECT_TRUE(IsGeneral(e->code())) << e->code();
    EXPECT_NE(e->cause().find("exited with status 4: out of toner"), std::string::npos)
        << e->what();
}

TEST_F(PrinterTest, ChannelEndDoesNotWaitForeverForACommand) {
    StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
    const auto start = std::chrono::steady_clock::now();
    {
        PrinterChannel p(cmd.Target());
        p.SetTimeLimit(300);
        p.WriteText("job");
        p.EndLine();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(GroupIsGone(cmd.Group()));
    EndGroup(cmd.Group());
}

// Notes SIGTERM as the terminal's handler does, for as long as it lives.
struct ExitSignalNoted {
    struct sigaction previous {};
    ExitSignalNoted() {
        ClearExitRequest();
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = [](int sig) { NoteExitSignal(sig); };
        sigaction(SIGTERM, &sa, &previous);
    }
    ~ExitSignalNoted() {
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
    return std::nullopt;
}

TEST_F(PrinterTest, ExitSignalEndsEveryPrinterWait) {
    struct Case {
        const char* what;
        std::function<void(PrinterChannel&)> wait;
        bool stopped;
    };
    // After its whole job a command is left to finish; one cut short is stopped.
    const Case cases[] = {
        {"end of job", [](PrinterChannel& p) { p.EndJob(); }, false},
        {"full pipe", [](PrinterChannel& p) { p.WriteText(std::string(1 << 20, 'x')); }, true},
    };
    for (const auto& c : cases) {
        ExitSignalNoted noted;
        StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
        PrinterChannel p(cmd.Target());
        p.SetTimeLimit(60000);
        p.WriteText("job");
        p.EndLine();
        const pthread_t self = pthread_self();
        std::thread sender([self] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(self, SIGTERM);
        });
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> status = ExitStatusOf([&] { c.wait(p); });
        sender.join();
        EXPECT_EQ(status, 128 + SIGTERM) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        EXPECT_EQ(GroupIsGone(cmd.Group()), c.stopped) << c.what;
        if (c.stopped) {
            EXPECT_TRUE(NoChildLeft()) << c.what;
        }
        EndGroup(cmd.Group());
    }
}

TEST_F(PrinterTest, ExitRequestedBeforeTheWaitEndsItAtOnce) {
    ExitSignalNoted noted;
    StubbornCommand cmd{dir.File("pid"), "sleep 1000"};
    PrinterChannel p(cmd.Target());
    p.SetTimeLimit(60000);
    p.WriteText("job");
    p.EndLine();
    const pid_t group = cmd.Group();
    NoteExitSignal(SIGHUP);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExitStatusOf([&] { p.EndJob(); }), 128 + SIGHUP);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(GroupIsGone(group));  // its job is whole: left to finish
    EndGroup(group);
}

}  // namespace
}  // namespace tabulon
