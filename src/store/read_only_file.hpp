#pragma once
// A card file read without changing anything in the card directory: opened
// read-only and non-blocking, a symbolic link not followed, and read only
// when it is a regular file. Reads past the end give nothing. What was
// found is kept as a look, and a failure later on is noted in it, so that a
// reader that only reports can say what failed and with what cause.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "store/file_look.hpp"
#include "store/file_system.hpp"

namespace tabulon {

class ReadOnlyFile {
  public:
    // Never raises: look() says what is there.
    ReadOnlyFile(int dirfd, FileSystem& fs, const char* name);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    const FileLook& look() const { return look_; }
    // A regular file, open for reading.
    bool open() const { return fd_ >= 0; }
    std::int64_t size() const { return look_.size; }  // 0 when not open

    // Each of these notes a failure in look() and raises it as a RunError.
    // Up to n bytes from offset on; fewer at the end of the file.
    std::size_t ReadAt(std::int64_t offset, void* buf, std::size_t n);
    std::string ReadAll();
    // Whether the name still leads to the file opened, or still to nothing
    // when there was none: false once it was replaced, removed or made.
    bool StillNamed(int dirfd);

    // Reads the first and last byte: a file that opens but cannot be read
    // shows it, without being read whole whatever its size. False, with
    // the failure noted, when it cannot; raises nothing.
    bool ReadEnds();

  private:
    // Notes the failure of a call with errno err; returns its RunError code.
    int Failed(int err);

    FileSystem& fs_;
    FileLook look_;
    int fd_ = -1;
    dev_t device_ = 0;  // the file opened, while it is held open
    ino_t inode_ = 0;
};

// The whole content of a card file, or nullopt when there is none; when it
// cannot be read, nullopt with the failure in `look`. Raises nothing.
std::optional<std::string> ReadCardFile(int dirfd, FileSystem& fs, const char* name,
                                        FileLook& look);

}  // namespace tabulon
