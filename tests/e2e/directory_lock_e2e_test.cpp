// The directory lock at start-up: only a lock another program holds keeps
// TABULON out; a file system that cannot lock lets it start without one.

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
// Zero marks an architecture without a filter here: MakeFlockFail then returns false and the test
// is skipped.
constexpr unsigned kArch = 0;
#endif

// From here on flock(2) fails with err in this process and all it starts.
bool MakeFlockFail(int err) {
    if (kArch == 0) return false;
    // Jump offsets count the instructions to pass over. A matching architecture skips the first
    // ALLOW; a foreign one is let through, because system call numbers differ between
    // architectures. Then flock falls through to the ERRNO return, while any other call skips it
    // and reaches the last ALLOW.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    // The order matters: without privileges, the kernel accepts a filter only once no_new_privs is
    // set.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Exit statuses of the forked child. Starting at 10 keeps them apart from the ordinary 0 and 1;
// kRefused is 11 and kOther 12.
enum Outcome { kMenu = 10, kRefused, kOther, kSkipped = 77 };

// Starts TABULON in dir from a forked child whose flock fails with err.
int StartWithFlockFailing(const std::string& dir, int err) {
    std::fflush(nullptr);
    // A seccomp filter cannot be taken off again, so it goes into a child and the test process
    // keeps a working flock.
    const pid_t pid = fork();
    if (pid == 0) {
        if (!MakeFlockFail(err)) _exit(kSkipped);
        int outcome = kOther;
        {
            // The inner block destroys the terminal before _exit, which would skip its destructor.
            PtyTerminal::Options o;
            o.dir = dir;
            PtyTerminal t(o);
            if (WaitForMainMenu(t))
                outcome = kMenu;
            else if (t.WaitForExit() == 1 &&
                     t.Row(1).starts_with("tabulon: another TABULON is already using the card "
                                          "files in this directory"))
                outcome = kRefused;
            else
                std::fprintf(stderr, "%s", t.Dump().c_str());
        }
        _exit(outcome);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives at least 129, which matches no expected outcome.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(DirectoryLockE2E, OnlyALockHeldElsewhereKeepsTheProgramOut) {
    struct Case {
        const char* what;
        int err;
        int outcome;
    };
    // EWOULDBLOCK is what a non-blocking flock reports when the lock is held elsewhere; the other
    // errors mean that locking itself is unavailable.
    const Case cases[] = {
        {"held elsewhere", EWOULDBLOCK, kRefused}, {"no lock manager", ENOLCK, kMenu},
        {"not supported", EOPNOTSUPP, kMenu},      {"no such call", ENOSYS, kMenu},
        {"not lockable", EINVAL, kMenu},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const int outcome = StartWithFlockFailing(dir.path(), c.err);
        // The skip leaves the whole test, not just this case.
        if (outcome == kSkipped) GTEST_SKIP() << "flock cannot be made to fail here";
        EXPECT_EQ(outcome, c.outcome) << c.what << " (10: menu, 11: refused, 12: other)";
    }
}

}  // namespace
}  // namespace tabulon::test
