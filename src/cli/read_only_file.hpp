#pragma once
// A card file read without changing anything in the card directory: opened
// read-only and non-blocking, a symbolic link not followed, and refused
// unless it is a regular file. Reads past the end give nothing.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "store/file_system.hpp"

namespace tabulon::cli {

class ReadOnlyFile {
  public:
    // Throws CommandFailure when the file is there but cannot be read.
    ReadOnlyFile(int dirfd, FileSystem& fs, const char* name);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool exists() const { return fd_ >= 0; }
    std::int64_t size() const { return size_; }  // 0 when missing
    // Up to n bytes from offset on; fewer at the end of the file.
    std::size_t ReadAt(std::int64_t offset, void* buf, std::size_t n);
    // Reads its first and last byte: a file that opens but cannot be read
    // shows it, without being read whole whatever its size. Throws
    // CommandFailure.
    void ReadEnds();
    std::string ReadAll();
    // Whether the name still leads to the file opened, or still to nothing
    // when there was none: false once it was replaced, removed or made.
    // Throws CommandFailure when the name cannot be looked up.
    bool StillNamed(int dirfd) const;

  private:
    FileSystem& fs_;
    std::string name_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    dev_t device_ = 0;  // the file opened, while it is held open
    ino_t inode_ = 0;
};

// The whole content of a card file, or nullopt when it does not exist.
std::optional<std::string> ReadCardFile(int dirfd, FileSystem& fs, const char* name);

}  // namespace tabulon::cli
