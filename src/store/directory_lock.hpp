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

}  // namespace tabulon
