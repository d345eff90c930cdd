#pragma once
// Every file system call of the store goes through this seam, so tests can
// make the nth call fail and check that the card files are wholly old or new.
// The calls mirror POSIX: -1 with errno set on failure.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace tabulon {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual int OpenAt(int dirfd, const char* name, int flags, mode_t mode) = 0;
    virtual ssize_t PRead(int fd, void* buf, std::size_t n, off_t offset) = 0;
    virtual ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t offset) = 0;
    virtual int FDataSync(int fd) = 0;
    virtual int FSync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual off_t Size(int fd) = 0;  // -1 on failure
    virtual int RenameAt(int dirfd, const char* from, const char* to) = 0;
    virtual int UnlinkAt(int dirfd, const char* name) = 0;
    // ftruncate(2); used only to take back the part of a record a failing
    // write left past the old end of a file.
    virtual int Truncate(int fd, off_t length);
    // fstat(2) of an open file, and fstatat(2) of a name without following a
    // link: whether an entry is a regular file, a link, a FIFO or a device.
    virtual int Stat(int fd, struct stat* st);
    virtual int StatAt(int dirfd, const char* name, struct stat* st);
    // sync_file_range(2) with SYNC_FILE_RANGE_WRITE: the disk's write-back of
    // a range started without waiting for it. Only a head start for the sync.
    virtual int StartWriteBack(int fd, off_t offset, off_t length);
};

// The real calls.
FileSystem& PosixFileSystem();

}  // namespace tabulon
