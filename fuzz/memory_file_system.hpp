/*
 * Answers the FileSystem calls from a map of names to bytes, reporting failure as the system does,
 * with -1 and errno. Opening hands out a number, and later calls go from that number to a name and
 * from the name to the bytes in files. A descriptor holds the name and not the bytes, so it sees
 * whatever files has under that name at the time of the call. Fuzz targets fill and inspect files
 * directly and use openCount to find descriptors left open.
 */
#pragma once
// A file system held in memory, so a fuzz run touches no disk: one flat
// directory of named files. Reads can be made to move at most `chunk` bytes
// at a time, to walk every buffer boundary of a reader.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "store/file_system.hpp"

namespace tabulon::fuzz {

class MemoryFileSystem : public FileSystem {
  public:
    std::map<std::string, std::string> files;
    std::size_t chunk = 0;  // 0: no limit

    // The directory descriptor and the mode are ignored. O_DIRECTORY is answered first, with a
    // handle on "." that needs no entry in files. O_EXCL counts only together with O_CREAT.
    int OpenAt(int, const char* name, int flags, mode_t) override {
        const std::string n = name;
        if (flags & O_DIRECTORY) return Remember(".");
        auto it = files.find(n);
        if (it == files.end()) {
            if (!(flags & O_CREAT)) return Fail(ENOENT);
            files[n];
        } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
            return Fail(EEXIST);
        } else if (flags & O_TRUNC) {
            it->second.clear();
        }
        return Remember(n);
    }
    ssize_t PRead(int fd, void* buf, std::size_t n, off_t offset) override {
        std::string* f = File(fd);
        if (f == nullptr) return Fail(EBADF);
        if (offset < 0) return Fail(EINVAL);
        // Returning 0 at or past the end also keeps the subtraction below from wrapping. With 10
        // bytes, chunk 3 and offset 4, a request for 64 is cut to 6 and then to 3.
        if (static_cast<std::size_t>(offset) >= f->size()) return 0;
        n = std::min(n, f->size() - static_cast<std::size_t>(offset));
        if (chunk != 0) n = std::min(n, chunk);
        std::memcpy(buf, f->data() + offset, n);
        return static_cast<ssize_t>(n);
    }
    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t offset) override {
        std::string* f = File(fd);
        if (f == nullptr) return Fail(EBADF);
        if (offset < 0) return Fail(EINVAL);
        const auto end = static_cast<std::size_t>(offset) + n;
        // A gap before the write is filled with zeros: 3 bytes at offset 6 of a 4-byte file make
        // it 9 long, with bytes 4 and 5 zero.
        if (f->size() < end) f->resize(end, '\0');
        std::memcpy(f->data() + offset, buf, n);
        return static_cast<ssize_t>(n);
    }
    int FDataSync(int fd) override { return Valid(fd) ? 0 : Fail(EBADF); }
    int FSync(int fd) override { return Valid(fd) ? 0 : Fail(EBADF); }
    // Nothing to write back from memory; the base class would call the system.
    int StartWriteBack(int fd, off_t, off_t) override { return Valid(fd) ? 0 : Fail(EBADF); }
    int Close(int fd) override {
        if (!Valid(fd)) return Fail(EBADF);
        open_.erase(fd);
        return 0;
    }
    off_t Size(int fd) override {
        std::string* f = File(fd);
        return f == nullptr ? Fail(EBADF) : static_cast<off_t>(f->size());
    }
    int RenameAt(int, const char* from, const char* to) override {
        auto it = files.find(from);
        if (it == files.end()) return Fail(ENOENT);
        // The bytes are taken out before the entry is erased, so renaming a file to its own name
        // keeps them. An existing target is replaced.
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return 0;
    }
    int UnlinkAt(int, const char* name) override { return files.erase(name) ? 0 : Fail(ENOENT); }
    int Truncate(int fd, off_t length) override {
        std::string* f = File(fd);
        if (f == nullptr) return Fail(EBADF);
        if (length < 0) return Fail(EINVAL);
        f->resize(static_cast<std::size_t>(length), '\0');
        return 0;
    }

    int Stat(int fd, struct stat* st) override {
        if (!Valid(fd)) return Fail(EBADF);
        *st = {};
        if (open_[fd] == ".") {
            st->st_mode = S_IFDIR | 0700;
            return 0;
        }
        st->st_mode = S_IFREG | 0600;
        // An open descriptor can outlive its file's name; File then gives null and the size is
        // reported as 0.
        st->st_size = static_cast<off_t>(File(fd) ? File(fd)->size() : 0);
        return 0;
    }
    int StatAt(int, const char* name, struct stat* st) override {
        auto it = files.find(name);
        if (it == files.end()) return Fail(ENOENT);
        *st = {};
        st->st_mode = S_IFREG | 0600;
        st->st_size = static_cast<off_t>(it->second.size());
        return 0;
    }

    std::size_t openCount() const { return open_.size(); }

  private:
    int Remember(const std::string& name) {
        open_[next_] = name;
        return next_++;
    }
    static int Fail(int err) {
        errno = err;
        return -1;
    }
    bool Valid(int fd) const { return open_.count(fd) != 0; }
    std::string* File(int fd) {
        auto it = open_.find(fd);
        if (it == open_.end()) return nullptr;
        auto f = files.find(it->second);
        return f == files.end() ? nullptr : &f->second;
    }

    std::map<int, std::string> open_;
    // Numbers only go up, so a closed descriptor stays invalid instead of reaching a file opened
    // later.
    int next_ = 100;
};

}  // namespace tabulon::fuzz
