#pragma once
// One TABULON per card directory: an advisory lock on the directory itself,
// so no lock file ever appears among the card files. The lock belongs to an
// open description of the directory made here, and goes with this object.

#include <string_view>

namespace tabulon {

// What the full-screen program and the commands say when another program
// holds the lock.
inline constexpr std::string_view kDirectoryInUse =
    "another TABULON is already using the card files in this directory";

class DirectoryLock {
  public:
    // dirfd: the card directory (AT_FDCWD for the current one). Never throws.
    explicit DirectoryLock(int dirfd);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock was not taken: EWOULDBLOCK when another program holds it,
    // otherwise the error of opening or locking the directory. 0 when held.
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// Whether another program holds the lock of dirfd's directory at this
// moment, for a reader that takes no lock. Asked with a shared lock tried
// without waiting and let go at once: it never waits and keeps nothing,
// though a program taking the lock in that very instant may find it held.
// False when the directory cannot be locked at all. Never throws.
bool DirectoryLockedByAnother(int dirfd);

}  // namespace tabulon
