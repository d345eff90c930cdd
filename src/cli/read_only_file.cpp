/*
 * Opens a card file once and answers later questions from that descriptor: its bytes, its size at
 * opening, and whether the name still leads to it. A missing file is no error but a state, with
 * fd_ at -1 and size 0, in which reads give nothing. Failures of the system calls are thrown as
 * CommandFailure, save that an interrupted read is tried again.
 */
#include "cli/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "cli/command_failure.hpp"

namespace tabulon::cli {

ReadOnlyFile::ReadOnlyFile(int dirfd, FileSystem& fs, const char* name) : fs_(fs), name_(name) {
    // O_NONBLOCK keeps the opening of a FIFO from waiting for a writer; the check for a regular
    // file then refuses it.
    const int fd = fs_.OpenAt(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return;
        throw CommandFailure{FileProblem(name_, errno)};
    }
    fd_ = fd;
    struct stat st {};
    if (fs_.Stat(fd_, &st) != 0) throw CommandFailure{FileProblem(name_, errno)};
    if (!S_ISREG(st.st_mode)) throw CommandFailure{name_ + ": not a regular file"};
    // Device and inode together identify the file for StillNamed.
    device_ = st.st_dev;
    inode_ = st.st_ino;
    const off_t size = fs_.Size(fd_);
    if (size < 0) throw CommandFailure{FileProblem(name_, errno)};
    size_ = size;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) fs_.Close(fd_);  // read only: nothing can be lost
}

std::size_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buf, std::size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        // A read may give less than was asked, so the loop goes on from where it stopped until n
        // bytes or the end.
        const ssize_t got = fs_.PRead(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw CommandFailure{FileProblem(name_, errno)};
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadOnlyFile::ReadEnds() {
    if (size_ == 0) return;
    char byte;
    ReadAt(0, &byte, 1);
    // In a file of one byte the first is also the last.
    if (size_ > 1) ReadAt(size_ - 1, &byte, 1);
}

std::string ReadOnlyFile::ReadAll() {
    std::string bytes(static_cast<std::size_t>(size_), '\0');
    // The size dates from the opening: a file of 100 bytes since cut to 60 gives 60, and bytes
    // added since are left out.
    bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

bool ReadOnlyFile::StillNamed(int dirfd) const {
    struct stat st {};
    if (fs_.StatAt(dirfd, name_.c_str(), &st) != 0) {
        // A name that leads to nothing agrees only with a file that was missing at the opening.
        if (errno == ENOENT) return !exists();
        throw CommandFailure{FileProblem(name_, errno)};
    }
    // The file is held open, so its inode number cannot pass to another.
    return exists() && st.st_dev == device_ && st.st_ino == inode_;
}

std::optional<std::string> ReadCardFile(int dirfd, FileSystem& fs, const char* name) {
    ReadOnlyFile file(dirfd, fs, name);
    if (!file.exists()) return std::nullopt;
    return file.ReadAll();
}

}  // namespace tabulon::cli
