/*
 * Passes the store's file system calls straight to the operating system, leaving errno as the call
 * set it. Four calls have their bodies in the base class instead, so an implementation that
 * overrides only the pure virtual ones still gets the real calls for those.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>  // renameat

#include "store/file_system.hpp"

namespace tabulon {
namespace {

class PosixCalls final : public FileSystem {
  public:
    int OpenAt(int dirfd, const char* name, int flags, mode_t mode) override {
        return ::openat(dirfd, name, flags, mode);
    }
    ssize_t PRead(int fd, void* buf, std::size_t n, off_t offset) override {
        return ::pread(fd, buf, n, offset);
    }
    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t offset) override {
        return ::pwrite(fd, buf, n, offset);
    }
    int FDataSync(int fd) override { return ::fdatasync(fd); }
    int FSync(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    off_t Size(int fd) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return -1;
        return st.st_size;
    }
    int RenameAt(int dirfd, const char* from, const char* to) override {
        return ::renameat(dirfd, from, dirfd, to);
    }
    // Flag 0 removes a file name only; on a directory the call fails.
    int UnlinkAt(int dirfd, const char* name) override { return ::unlinkat(dirfd, name, 0); }
};

}  // namespace

int FileSystem::Truncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int FileSystem::Stat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}

int FileSystem::StatAt(int dirfd, const char* name, struct stat* st) {
    // The flag makes the result describe a link itself rather than what it points to.
    return ::fstatat(dirfd, name, st, AT_SYMLINK_NOFOLLOW);
}

int FileSystem::StartWriteBack(int fd, off_t offset, off_t length) {
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

FileSystem& PosixFileSystem() {
    // One object without state, made on first use, serves every caller.
    static PosixCalls calls;
    return calls;
}

}  // namespace tabulon
