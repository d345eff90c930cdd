/*
 * Replaces a file with a synced copy of itself, as a function and as a small command.
 * DurableReplace opens both files and lets Copy move the bytes, in one block or in pieces, through
 * ReadUpTo and WriteAll, which hide short reads and writes. Only a complete, synced copy is
 * renamed over the original.
 */
#include "floors.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tabulon::bench {
namespace {

// Lies in the same directory as the original, so the rename stays within one file system. The name
// being replaced must differ from this one, since the copy is opened with O_TRUNC.
constexpr const char* kCopy = "replace.dat";
constexpr std::size_t kPiece = std::size_t{128} << 10;

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t put = write(fd, p, n);
        // A result of zero also counts as failure, or the loop could spin without progress.
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads up to n bytes; the count read, or -1.
ssize_t ReadUpTo(int fd, char* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, p + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

bool Copy(int in, int out, Reading reading) {
    if (reading == Reading::Whole) {
        struct stat st {};
        // mmap refuses a length of zero, so an empty file returns false in this mode.
        if (fstat(in, &st) != 0) return false;
        const auto size = static_cast<std::size_t>(st.st_size);
        // Fresh memory, as a new process gets it for a large block (malloc
        // maps it), also when called again in one process.
        void* block =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return false;
        char* buffer = static_cast<char*>(block);
        const bool done = ReadUpTo(in, buffer, size) == st.st_size && WriteAll(out, buffer, size);
        munmap(block, size);
        return done;
    }
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (;;) {
        // ReadUpTo fills the piece unless the file ends: 300 KiB arrives as 128, 128 and 44 KiB,
        // then 0 ends the loop.
        const ssize_t got = ReadUpTo(in, buffer.get(), kPiece);
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(got))) return false;
    }
}

}  // namespace

bool DurableReplace(int dirfd, const char* name, Reading reading) {
    const int in = openat(dirfd, name, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = openat(dirfd, kCopy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    const bool copied = Copy(in, out, reading);
    close(in);
    // The data must be on disk before the rename, or a crash could leave the name on an incomplete
    // file.
    const bool synced = copied && fsync(out) == 0;
    if (close(out) != 0 || !synced) return false;
    // Syncing the directory makes the rename itself durable; if that sync fails the result is
    // false although the new file is already in place.
    return renameat(dirfd, kCopy, dirfd, name) == 0 && fsync(dirfd) == 0;
}

int FloorMain(int argc, char** argv) {
    if (argc != 4) return 2;
    // An unknown mode word is taken as the whole read, not refused.
    const Reading reading =
        std::strcmp(argv[1], "replace-streamed") == 0 ? Reading::Streamed : Reading::Whole;
    const int dirfd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return 1;
    const bool done = DurableReplace(dirfd, argv[3], reading);
    close(dirfd);
    return done ? 0 : 1;
}

}  // namespace tabulon::bench
