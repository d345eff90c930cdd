#pragma once
// The real file system calls with faults on demand: the nth call of a kind
// fails with a chosen errno, or the nth read or write moves fewer bytes. It
// counts every call, so a test can fail each step of an operation in turn.

#include <array>
#include <cstddef>
#include <vector>

#include "store/file_system.hpp"

namespace tabulon::test {

enum class FsCall { Any, Open, Read, Write, DataSync, Sync, Close, Size, Rename, Unlink, Truncate };

class FaultyFileSystem : public FileSystem {
  public:
    // The nth call of `kind` from now on (1 is the next) fails with err; Any
    // counts calls of every kind. A failing close still closes the descriptor.
    void FailNth(FsCall kind, int n, int err);
    // The nth read or write from now on moves at most `bytes` bytes (0: none).
    void ShortRead(int n, std::size_t bytes);
    void ShortWrite(int n, std::size_t bytes);
    void ClearFaults();

    int calls(FsCall kind) const { return counts_[static_cast<int>(kind)]; }
    int faultsFired() const { return fired_; }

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

  private:
    struct Fault {
        FsCall kind;
        int at;   // the value of the kind's count that triggers it
        int err;  // errno to fail with, or 0 for a short transfer
        std::size_t bytes;
    };
    // Counts the call; returns the fault that fires on it, if any.
    const Fault* Count(FsCall kind);
    // A fault with an errno makes the call fail (errno set); one without only shortens it.
    static bool Fails(const Fault* f);

    std::array<int, static_cast<int>(FsCall::Truncate) + 1> counts_{};
    std::vector<Fault> faults_;
    int fired_ = 0;
};

}  // namespace tabulon::test
