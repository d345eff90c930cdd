/*
 * Opens a card file for reading and records the result in look_ instead of throwing, so a caller
 * asks open() or look() after construction. Later read failures go through Failed, which updates
 * the look and supplies the code to raise. ReadCardFile wraps the whole sequence and returns
 * nullopt for a file that is missing or fails.
 */
#include "store/read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/run_error.hpp"

namespace tabulon {

ReadOnlyFile::ReadOnlyFile(int dirfd, FileSystem& fs, const char* name) : fs_(fs) {
    look_.name = name;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOFOLLOW makes a link
    // fail.
    const int fd = fs_.OpenAt(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno != ENOENT) Failed(errno);
        return;
    }
    struct stat st {};
    const bool statted = fs_.Stat(fd, &st) == 0;
    // Each errno is saved at once because the later calls, Close among them, may overwrite it.
    const int statErr = errno;
    const off_t size = statted && S_ISREG(st.st_mode) ? fs_.Size(fd) : 0;
    const int sizeErr = errno;
    if (!statted || !S_ISREG(st.st_mode) || size < 0) {
        fs_.Close(fd);  // read only: nothing can be lost
        if (!statted)
            Failed(statErr);
        else if (!S_ISREG(st.st_mode))
            look_.state = FileLook::State::NotRegular;
        else
            Failed(sizeErr);
        return;
    }
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    look_.state = FileLook::State::Regular;
    look_.size = size;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) fs_.Close(fd_);  // read only: nothing can be lost
}

int ReadOnlyFile::Failed(int err) {
    look_.state = FileLook::State::Failed;
    look_.error = err;
    return CodeForFileErrno(err);
}

std::size_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buf, std::size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = fs_.PRead(fd_, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Raise(Failed(errno));
        }
        // The file ends before n bytes: the caller gets a short count, not an error.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool ReadOnlyFile::ReadEnds() {
    try {
        char byte;
        if (size() > 0) ReadAt(0, &byte, 1);
        // A one-byte file has the same first and last byte, so it is read once.
        if (size() > 1) ReadAt(size() - 1, &byte, 1);
        return true;
    } catch (const RunError&) {
        return false;
    }
}

std::string ReadOnlyFile::ReadAll() {
    std::string bytes(static_cast<std::size_t>(size()), '\0');
    // Shortens the string when the file shrank after its size was taken.
    bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

bool ReadOnlyFile::StillNamed(int dirfd) {
    struct stat st {};
    if (fs_.StatAt(dirfd, look_.name.c_str(), &st) != 0) {
        // A missing name matches only if nothing was open here.
        if (errno == ENOENT) return !open();
        Raise(Failed(errno));
    }
    // The file is held open, so its inode number cannot pass to another.
    return open() && st.st_dev == device_ && st.st_ino == inode_;
}

std::optional<std::string> ReadCardFile(int dirfd, FileSystem& fs, const char* name,
                                        FileLook& look) {
    ReadOnlyFile file(dirfd, fs, name);
    std::optional<std::string> bytes;
    try {
        if (file.open()) bytes = file.ReadAll();
    } catch (const RunError&) {
        bytes.reset();  // noted in the look
    }
    look = file.look();
    return bytes;
}

}  // namespace tabulon
