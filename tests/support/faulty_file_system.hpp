#pragma once
// The real file system calls with faults on demand: the nth call of a kind
// fails with a chosen errno, or the nth read or write moves fewer bytes; the
// calls on one named file fail; a crash stops every call from some point on;
// files become read-only. It counts every call, so a test can fail each step
// of an operation in turn.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "store/file_system.hpp"

namespace tabulon::test {

enum class FsCall {
    Any,
    Open,
    Read,
    Write,
    DataSync,
    Sync,
    Close,
    Size,
    Rename,
    Unlink,
    Truncate,
    Stat,       // fstat and fstatat
    WriteBack,  // sync_file_range: a write-back started early
};

class FaultyFileSystem : public FileSystem {
  public:
    // The nth call of `kind` from now on (1 is the next) fails with err; Any
    // counts calls of every kind. A failing close still closes the descriptor.
    void FailNth(FsCall kind, int n, int err);
    // The nth read or write from now on moves at most `bytes` bytes (0: none).
    void ShortRead(int n, std::size_t bytes);
    void ShortWrite(int n, std::size_t bytes);
    // Every call of `kind` on the file `name` fails with err: opens and
    // unlinks by the name, renames by either end, the other calls by the
    // descriptor an open of that name gave ("." is the card directory).
    void FailOn(FsCall kind, std::string name, int err);
    // A crash at the nth call from now on: that call and every later one fail
    // with EIO and change nothing (a close still frees its descriptor), so the
    // files stay as they were at that moment.
    void CrashAt(int n);
    // Files the user may only read, or read-only media: every call that would
    // change a file (an open for writing or creating, a write, a rename, an
    // unlink, a truncation) fails with err.
    void ReadOnly(int err);
    void ClearFaults();

    int calls(FsCall kind) const { return counts_[static_cast<int>(kind)]; }
    int faultsFired() const { return fired_; }
    bool crashed() const { return crashed_; }

    int OpenAt(int dirfd, const char* name, int flags, mode_t mode) override;
    ssize_t PRead(int fd, void* buf, std::size_t n, off_t offset) override;
    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t offset) override;
    int FDataSync(int fd) override;
    int FSync(int fd) override;
    int Close(int fd) override;
    off_t Size(int fd) override;
    int RenameAt(int dirfd, const char* from, const char* to) override;
    int UnlinkAt(int dirfd, const char* name) override;
    int Truncate(int fd, off_t length) override;
    int Stat(int fd, struct stat* st) override;
    int StatAt(int dirfd, const char* name, struct stat* st) override;
    int StartWriteBack(int fd, off_t offset, off_t length) override;

  private:
    struct Fault {
        FsCall kind;
        int at;   // the value of the kind's count that triggers it
        int err;  // errno to fail with, or 0 for a short transfer
        std::size_t bytes;
    };
    struct NamedFault {
        FsCall kind;
        std::string name;
        int err;
    };
    // Counts the call on the file `name` ("" when unknown; `other`: a rename's
    // target); returns the fault that fires on it, if any. A crash, a named
    // fault or read-only files (when the call `changes` a file) fire too.
    const Fault* Count(FsCall kind, const std::string& name = "", bool changes = false,
                       const std::string& other = "");
    const Fault* CountFd(FsCall kind, int fd, bool changes = false);
    // A fault with an errno makes the call fail (errno set); one without only shortens it.
    static bool Fails(const Fault* f);

    std::array<int, static_cast<int>(FsCall::WriteBack) + 1> counts_{};
    std::vector<Fault> faults_;
    std::vector<NamedFault> named_;
    std::map<int, std::string> names_;  // open descriptors and the names they were opened by
    int crashAt_ = 0;                   // the Any count of the crash; 0: none
    bool crashed_ = false;
    int readOnlyErr_ = 0;
    Fault now_{};  // the fault a named fault, crash or read-only file stands for
    int fired_ = 0;
};

}  // namespace tabulon::test
