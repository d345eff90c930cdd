#include "cli/file_replacer.hpp"

#include <fcntl.h>

#include <cerrno>

#include "cli/command_failure.hpp"

namespace tabulon::cli {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr const char* kWorkSuffix = ".new";

}  // namespace

std::string WorkFileFor(const std::string& name) {
    return name + kWorkSuffix;
}

FileReplacer::~FileReplacer() {
    for (const Replacement& r : files_)
        if (!committed_ || !r.replaced) fs_.UnlinkAt(dirfd_, r.work.c_str());
}

int FileReplacer::WriteWork(const std::string& work, const std::string& bytes) {
    if (fs_.UnlinkAt(dirfd_, work.c_str()) != 0 && errno != ENOENT) return errno;
    const int fd = fs_.OpenAt(dirfd_, work.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return errno;
    int err = 0;
    std::size_t done = 0;
    while (err == 0 && done < bytes.size()) {
        const ssize_t put =
            fs_.PWrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0)
            err = errno;
        else if (put == 0)
            err = ENOSPC;  // a write that takes nothing: no room left
        else
            done += static_cast<std::size_t>(put);
    }
    if (err == 0 && fs_.FSync(fd) != 0) err = errno;
    if (fs_.Close(fd) != 0 && errno != EINTR && err == 0) err = errno;
    if (err != 0) fs_.UnlinkAt(dirfd_, work.c_str());
    return err;
}

int FileReplacer::SyncDirectory() {
    const int fd = fs_.OpenAt(dirfd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    int err = 0;
    // EINVAL: a file system that cannot sync directories; nothing more to do.
    if (fs_.FSync(fd) != 0 && errno != EINVAL) err = errno;
    if (fs_.Close(fd) != 0 && errno != EINTR && err == 0) err = errno;
    return err;
}

void FileReplacer::Prepare(std::string name, std::string bytes, std::optional<std::string> old) {
    Replacement r{name, WorkFileFor(name), std::move(old)};
    if (const int err = WriteWork(r.work, bytes); err != 0)
        throw CommandFailure{FileProblem(r.work, err) + " (the card files are unchanged)"};
    files_.push_back(std::move(r));
}

void FileReplacer::Commit() {
    for (Replacement& r : files_) {
        int err = 0;
        if (fs_.RenameAt(dirfd_, r.work.c_str(), r.name.c_str()) != 0) {
            err = errno;
        } else {
            r.replaced = true;
            err = SyncDirectory();
        }
        if (err != 0) {
            std::string message = FileProblem(r.name, err);
            const std::string lost = PutBack();
            throw CommandFailure{
                message + (lost.empty() ? " (the card files are unchanged)" : "; and " + lost)};
        }
    }
    committed_ = true;
}

std::string FileReplacer::PutBack() {
    std::string lost;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        Replacement& r = *it;
        if (!r.replaced) continue;
        int err = 0;
        if (!r.old) {
            if (fs_.UnlinkAt(dirfd_, r.name.c_str()) != 0 && errno != ENOENT) err = errno;
        } else if ((err = WriteWork(r.work, *r.old)) == 0 &&
                   fs_.RenameAt(dirfd_, r.work.c_str(), r.name.c_str()) != 0) {
            err = errno;
            fs_.UnlinkAt(dirfd_, r.work.c_str());
        }
        if (err == 0) err = SyncDirectory();
        if (err == 0) {
            r.replaced = false;
        } else if (lost.empty()) {
            lost = "the old " + r.name + " could not be put back: " + FileProblem(r.name, err);
        }
    }
    return lost;
}

}  // namespace tabulon::cli
