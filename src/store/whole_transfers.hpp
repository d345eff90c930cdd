#pragma once
// Whole buffers moved through the file-system seam: reads and writes carried
// on after a short transfer or EINTR until every byte has moved or a call
// has failed.

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "store/file_system.hpp"

namespace tabulon {

// Fills buf from offset on; whatever lies past the end of the file reads as
// 0. A failure is raised as a RunError naming the file.
void ReadAll(FileSystem& fs, int fd, void* buf, std::size_t n, off_t offset,
             const std::string& name);

// Writes all n bytes; on failure returns its errno (ENOSPC for a write that
// takes nothing), with `done` the bytes that did reach the file.
int TryWriteAll(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
                std::size_t& done);

// TryWriteAll for a long write: it goes into the page cache a piece at a
// time, and the disk's write-back of each whole piece is started at once, so
// that the disk works while the rest is still being copied and the sync after
// it has little left to wait for. The pieces end on MiB boundaries of the
// file; a write of one piece or less goes whole.
int TryWriteStreamed(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
                     std::size_t& done);

// TryWriteAll with its failure raised, naming the file.
void WriteAll(FileSystem& fs, int fd, const void* buf, std::size_t n, off_t offset,
              const std::string& name);

}  // namespace tabulon
