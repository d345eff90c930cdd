#include "support/faulty_file_system.hpp"

#include <algorithm>
#include <cerrno>

namespace tabulon::test {

void FaultyFileSystem::FailNth(FsCall kind, int n, int err) {
    faults_.push_back({kind, calls(kind) + n, err, 0});
}

void FaultyFileSystem::ShortRead(int n, std::size_t bytes) {
    faults_.push_back({FsCall::Read, calls(FsCall::Read) + n, 0, bytes});
}

void FaultyFileSystem::ShortWrite(int n, std::size_t bytes) {
    faults_.push_back({FsCall::Write, calls(FsCall::Write) + n, 0, bytes});
}

void FaultyFileSystem::ClearFaults() {
    faults_.clear();
}

const FaultyFileSystem::Fault* FaultyFileSystem::Count(FsCall kind) {
    const int own = ++counts_[static_cast<int>(kind)];
    const int any = ++counts_[static_cast<int>(FsCall::Any)];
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

int FaultyFileSystem::OpenAt(int dirfd, const char* name, int flags, mode_t mode) {
    const Fault* f = Count(FsCall::Open);
    if (Fails(f)) return -1;
    return PosixFileSystem().OpenAt(dirfd, name, flags, mode);
}

ssize_t FaultyFileSystem::PRead(int fd, void* buf, std::size_t n, off_t offset) {
    const Fault* f = Count(FsCall::Read);
    if (Fails(f)) return -1;
    if (f) n = std::min(n, f->bytes);
    if (n == 0) return 0;
    return PosixFileSystem().PRead(fd, buf, n, offset);
}

ssize_t FaultyFileSystem::PWrite(int fd, const void* buf, std::size_t n, off_t offset) {
    const Fault* f = Count(FsCall::Write);
    if (Fails(f)) return -1;
    if (f) n = std::min(n, f->bytes);
    if (n == 0) return 0;
    return PosixFileSystem().PWrite(fd, buf, n, offset);
}

int FaultyFileSystem::FDataSync(int fd) {
    const Fault* f = Count(FsCall::DataSync);
    if (Fails(f)) return -1;
    return PosixFileSystem().FDataSync(fd);
}

int FaultyFileSystem::FSync(int fd) {
    const Fault* f = Count(FsCall::Sync);
    if (Fails(f)) return -1;
    return PosixFileSystem().FSync(fd);
}

int FaultyFileSystem::Close(int fd) {
    const Fault* f = Count(FsCall::Close);
    const int rc = PosixFileSystem().Close(fd);  // the descriptor goes either way, as on Linux
    if (Fails(f)) return -1;
    return rc;
}

off_t FaultyFileSystem::Size(int fd) {
    const Fault* f = Count(FsCall::Size);
    if (Fails(f)) return -1;
    return PosixFileSystem().Size(fd);
}

int FaultyFileSystem::RenameAt(int dirfd, const char* from, const char* to) {
    const Fault* f = Count(FsCall::Rename);
    if (Fails(f)) return -1;
    return PosixFileSystem().RenameAt(dirfd, from, to);
}

int FaultyFileSystem::UnlinkAt(int dirfd, const char* name) {
    const Fault* f = Count(FsCall::Unlink);
    if (Fails(f)) return -1;
    return PosixFileSystem().UnlinkAt(dirfd, name);
}

int FaultyFileSystem::Truncate(int fd, off_t length) {
    const Fault* f = Count(FsCall::Truncate);
    if (Fails(f)) return -1;
    return PosixFileSystem().Truncate(fd, length);
}

}  // namespace tabulon::test
