/*
 * Loops over positioned reads and writes, moving on by what each call transferred. Both other
 * write functions rest on TryWriteAll, which returns an errno: WriteAll raises it as an error, and
 * TryWriteStreamed hands it a long buffer piece by piece.
 */
#include "store/whole_transfers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/run_error.hpp"

namespace tabulon {

constexpr off_t kWriteBackPiece = off_t{1} << 20;  // a MiB

void ReadAll(FileSystem& fs, int fd, void* buf, std::size_t n, off_t offset,
             const std::string& name) {
    auto* p = static_cast<std::uint8_t*>(buf);
    while (n > 0) {
        const ssize_t got = fs.PRead(fd, p, n, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseFileErrno(errno, name);
        }
        // End of file: the rest of the buffer is zeroed, so a 100-byte read with 60 bytes left
        // ends in 40 zeros.
        if (got == 0) {
            std::fill(p, p + n, std::uint8_t{0});
            return;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
}

int TryWriteAll(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
                std::size_t& done) {
    const auto* p = static_cast<const std::uint8_t*>(buf);
    // Reset here, so the caller's earlier value does not matter, and kept current so that it is
    // right at every return.
    done = 0;
    while (done < n) {
        const ssize_t put = fs.PWrite(fd, p + done, n - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing means there is no room left.
        if (put == 0) return ENOSPC;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

int TryWriteStreamed(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
                     std::size_t& done) {
    if (n <= static_cast<std::size_t>(kWriteBackPiece))
        return TryWriteAll(fs, fd, buf, n, offset, done);
    const auto* p = static_cast<const std::uint8_t*>(buf);
    const off_t end = offset + static_cast<off_t>(n);
    for (done = 0; done < n;) {
        const off_t from = offset + static_cast<off_t>(done);
        // The next MiB boundary after from, or the end if nearer: 2.5 MiB written at offset 0.5
        // MiB goes as pieces of 0.5, 1 and 1 MiB.
        const off_t to = std::min(end, (from / kWriteBackPiece + 1) * kWriteBackPiece);
        std::size_t put = 0;
        const int failure =
            TryWriteAll(fs, fd, p + done, static_cast<std::size_t>(to - from), from, put);
        // Added before the failure check, so that done also counts what a failed piece wrote.
        done += put;
        if (failure != 0) return failure;
        // Only a head start: its failure is left to the sync to report. The
        // last piece is left to the sync.
        if (to < end) fs.StartWriteBack(fd, from, to - from);
    }
    return 0;
}

void WriteAll(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
              const std::string& name) {
    std::size_t done = 0;
    if (const int failure = TryWriteAll(fs, fd, buf, n, offset, done); failure != 0)
        RaiseFileErrno(failure, name);
}

}  // namespace tabulon
