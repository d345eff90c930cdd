/*
 * Passes each file call on to the real file system unless a fault is due. Every operation first
 * goes through Count, directly or by way of CountFd, which raises the call counts and picks at
 * most one fault. Fails then turns a fault with an errno into a -1 return, while one without an
 * errno only shortens a read or write. The counts run on through ClearFaults, so new faults are
 * placed relative to the calls already made.
 */
#include "support/faulty_file_system.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace tabulon::test {

// The trigger is stored as an absolute count: with 4 writes made, n = 2 gives 6. Counts only rise,
// so an entry fires at most once although it stays listed until ClearFaults.
void FaultyFileSystem::FailNth(FsCall kind, int n, int err) {
    faults_.push_back({kind, calls(kind) + n, err, 0});
}

void FaultyFileSystem::ShortRead(int n, std::size_t bytes) {
    faults_.push_back({FsCall::Read, calls(FsCall::Read) + n, 0, bytes});
}

void FaultyFileSystem::ShortWrite(int n, std::size_t bytes) {
    faults_.push_back({FsCall::Write, calls(FsCall::Write) + n, 0, bytes});
}

void FaultyFileSystem::FailOn(FsCall kind, std::string name, int err) {
    named_.push_back({kind, std::move(name), err});
}

void FaultyFileSystem::CrashAt(int n) {
    crashAt_ = calls(FsCall::Any) + n;
}

void FaultyFileSystem::ReadOnly(int err) {
    readOnlyErr_ = err;
}

// Leaves counts_ and fired_ alone: tests take differences of the counts, and faultsFired is a
// running total.
void FaultyFileSystem::ClearFaults() {
    faults_.clear();
    named_.clear();
    crashAt_ = 0;
    crashed_ = false;
    readOnlyErr_ = 0;
}

// The counts go up before the checks, so a failing call counts too. The order of the checks
// decides which fault wins: crash, named, read-only, then the numbered ones as added.
const FaultyFileSystem::Fault* FaultyFileSystem::Count(FsCall kind, const std::string& name,
                                                       bool changes, const std::string& other) {
    const int own = ++counts_[static_cast<int>(kind)];
    const int any = ++counts_[static_cast<int>(FsCall::Any)];
    // now_ is overwritten by the next fault fired this way, so the returned pointer is good only
    // for the current call.
    auto fire = [&](int err) {
        ++fired_;
        now_ = {kind, own, err, 0};
        return &now_;
    };
    // At or past the mark, not just on it: with 10 calls made, CrashAt(3) fails calls 13, 14 and
    // on until ClearFaults.
    if (crashAt_ > 0 && any >= crashAt_) {
        crashed_ = true;
        return fire(EIO);
    }
    for (const NamedFault& f : named_)
        if (f.kind == kind && (f.name == name || (!other.empty() && f.name == other)))
            return fire(f.err);
    if (changes && readOnlyErr_ != 0) return fire(readOnlyErr_);
    for (const Fault& f : faults_) {
        if ((f.kind == kind && f.at == own) || (f.kind == FsCall::Any && f.at == any)) {
            ++fired_;
            return &f;
        }
    }
    return nullptr;
}

bool FaultyFileSystem::Fails(const Fault* f) {
    if (f == nullptr || f->err == 0) return false;
    errno = f->err;
    return true;
}

// A descriptor not opened through this object gets an empty name, yet its calls are still counted
// and can still hit numbered faults or a crash.
const FaultyFileSystem::Fault* FaultyFileSystem::CountFd(FsCall kind, int fd, bool changes) {
    const auto named = names_.find(fd);
    return Count(kind, named == names_.end() ? std::string() : named->second, changes);
}

int FaultyFileSystem::OpenAt(int dirfd, const char* name, int flags, mode_t mode) {
    // O_CREAT counts as a change even when the file already exists.
    const bool changes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    const Fault* f = Count(FsCall::Open, name, changes);
    if (Fails(f)) return -1;
    const int fd = PosixFileSystem().OpenAt(dirfd, name, flags, mode);
    if (fd >= 0) names_[fd] = name;
    return fd;
}

ssize_t FaultyFileSystem::PRead(int fd, void* buf, std::size_t n, off_t offset) {
    const Fault* f = CountFd(FsCall::Read, fd);
    if (Fails(f)) return -1;
    if (f) n = std::min(n, f->bytes);
    // With a limit of 0 the caller sees what looks like the end of the file.
    if (n == 0) return 0;
    return PosixFileSystem().PRead(fd, buf, n, offset);
}

ssize_t FaultyFileSystem::PWrite(int fd, const void* buf, std::size_t n, off_t offset) {
    const Fault* f = CountFd(FsCall::Write, fd, true);
    if (Fails(f)) return -1;
    if (f) n = std::min(n, f->bytes);
    if (n == 0) return 0;
    return PosixFileSystem().PWrite(fd, buf, n, offset);
}

int FaultyFileSystem::FDataSync(int fd) {
    const Fault* f = CountFd(FsCall::DataSync, fd);
    if (Fails(f)) return -1;
    return PosixFileSystem().FDataSync(fd);
}

int FaultyFileSystem::FSync(int fd) {
    const Fault* f = CountFd(FsCall::Sync, fd);
    if (Fails(f)) return -1;
    return PosixFileSystem().FSync(fd);
}

int FaultyFileSystem::Close(int fd) {
    const Fault* f = CountFd(FsCall::Close, fd);
    // Must come after CountFd, which looks the name up to match named faults.
    names_.erase(fd);
    const int rc = PosixFileSystem().Close(fd);  // the descriptor goes either way, as on Linux
    if (Fails(f)) return -1;
    return rc;
}

off_t FaultyFileSystem::Size(int fd) {
    const Fault* f = CountFd(FsCall::Size, fd);
    if (Fails(f)) return -1;
    return PosixFileSystem().Size(fd);
}

int FaultyFileSystem::RenameAt(int dirfd, const char* from, const char* to) {
    const Fault* f = Count(FsCall::Rename, from, true, to);
    if (Fails(f)) return -1;
    return PosixFileSystem().RenameAt(dirfd, from, to);
}

int FaultyFileSystem::UnlinkAt(int dirfd, const char* name) {
    const Fault* f = Count(FsCall::Unlink, name, true);
    if (Fails(f)) return -1;
    return PosixFileSystem().UnlinkAt(dirfd, name);
}

int FaultyFileSystem::Truncate(int fd, off_t length) {
    const Fault* f = CountFd(FsCall::Truncate, fd, true);
    if (Fails(f)) return -1;
    return PosixFileSystem().Truncate(fd, length);
}

int FaultyFileSystem::Stat(int fd, struct stat* st) {
    const Fault* f = CountFd(FsCall::Stat, fd);
    if (Fails(f)) return -1;
    return PosixFileSystem().Stat(fd, st);
}

int FaultyFileSystem::StatAt(int dirfd, const char* name, struct stat* st) {
    const Fault* f = Count(FsCall::Stat, name);
    if (Fails(f)) return -1;
    return PosixFileSystem().StatAt(dirfd, name, st);
}

int FaultyFileSystem::StartWriteBack(int fd, off_t offset, off_t length) {
    const Fault* f = CountFd(FsCall::WriteBack, fd);
    if (Fails(f)) return -1;
    return PosixFileSystem().StartWriteBack(fd, offset, length);
}

}  // namespace tabulon::test
