#include "store/card_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "base/run_error.hpp"
#include "store/counter_text.hpp"
#include "store/whole_transfers.hpp"

namespace tabulon {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
const std::string kNewCounter = WorkFileFor(kCounterFile);

// Every card file is opened so: never through a link, never waiting (a FIFO
// would block the open for ever).
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The directory itself, as a failure to sync it names it.
constexpr const char* kDirectoryName = "the card directory";

void CheckName(const char* name) {
    if (name == nullptr || *name == '\0') Raise(code::kBadFileName);
}

// Closes fd; true, with errno set, for a failure that may mean lost data.
// The descriptor is gone even when close reports an error, and EINTR loses
// nothing on Linux.
bool CloseFails(FileSystem& fs, int fd) {
    return fs.Close(fd) != 0 && errno != EINTR;
}

}  // namespace

std::string WorkFileFor(const std::string& name) {
    return name + ".new";
}

CardStore::CardStore(int dirfd, FileSystem& fs) : dirfd_(dirfd), fs_(fs) {}

CardStore::~CardStore() {
    // Nothing can be reported from here; the operations have synced what they wrote.
    for (const OpenFile& f : slots_)
        if (f.fd >= 0) fs_.Close(f.fd);
}

// The slot's place among the three; none for a number outside 1 to 3.
std::optional<std::size_t> CardStore::IndexOf(Slot slot) const {
    const int i = static_cast<int>(slot) - 1;
    if (i < 0 || i >= static_cast<int>(slots_.size())) return std::nullopt;
    return static_cast<std::size_t>(i);
}

CardStore::OpenFile& CardStore::Require(Slot slot) {
    const std::optional<std::size_t> i = IndexOf(slot);
    if (!i || slots_[*i].name.empty()) Raise(code::kBadFileName);
    return slots_[*i];
}

CardStore::OpenFile& CardStore::Prepare(Slot slot) {
    const std::optional<std::size_t> i = IndexOf(slot);
    if (!i) Raise(code::kBadFileName);
    if (!slots_[*i].name.empty()) Raise(code::kFileAlreadyOpen);
    return slots_[*i];
}

bool CardStore::IsOpen(Slot slot) const {
    const std::optional<std::size_t> i = IndexOf(slot);
    return i && !slots_[*i].name.empty();
}

void CardStore::Close(Slot slot) {
    if (!IsOpen(slot)) return;
    OpenFile& f = slots_[*IndexOf(slot)];
    const int fd = f.fd;
    const std::string name = f.name;
    f = OpenFile{};
    if (fd < 0) return;
    if (CloseFails(fs_, fd)) RaiseFileErrno(errno, name);
}

void CardStore::CloseAll() {
    std::optional<RunError> first;
    for (Slot slot : {Slot::Records, Slot::Second, Slot::Titles}) {
        try {
            Close(slot);
        } catch (const RunError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

int CardStore::TryOpenRegular(const char* name, int flags) {
    const int fd = fs_.OpenAt(dirfd_, name, flags | kOpenFlags, kNewFileMode);
    if (fd < 0) return -1;
    struct stat st {};
    const bool statted = fs_.Stat(fd, &st) == 0;
    const int statErr = errno;
    if (statted && S_ISREG(st.st_mode)) return fd;
    fs_.Close(fd);  // opened only to look: the refusal is the one to report
    if (!statted) RaiseFileErrno(statErr, name);
    Raise(code::kPathAccess, name, "not a regular file");  // the general message on the screen
}

void CardStore::OpenRecords(Slot slot, const char* name, int recordLength, Access access) {
    OpenFile& f = Prepare(slot);
    CheckName(name);
    if (recordLength < 1) Raise(code::kIllegalFunctionCall);
    const bool readOnly = access == Access::Read;
    int fd = TryOpenRegular(name, readOnly ? O_RDONLY : O_RDWR);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        // Made exclusively: whatever appeared at the name meanwhile is not reused.
        fd = TryOpenRegular(name, O_RDWR | O_CREAT | O_EXCL);
        created = fd >= 0;
    }
    if (fd < 0) RaiseFileErrno(errno, name);
    f = OpenFile{fd, recordLength, name,
                 readOnly && !created ? Use::ReadOnlyRecords : Use::Records};
    // A new file's name must outlive a crash as surely as the records synced into it.
    if (created) SyncDirectory();
}

void CardStore::CreateRecords(Slot slot, const char* name, int recordLength) {
    OpenFile& f = Prepare(slot);
    CheckName(name);
    if (recordLength < 1) Raise(code::kIllegalFunctionCall);
    const int fd = TryOpenRegular(name, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) RaiseFileErrno(errno, name);
    // The directory is not synced: a work file's name matters only once it is
    // renamed over a card file, and Rename syncs the directory then. A crash
    // before that leaves a leftover, which is removed before the next one.
    f = OpenFile{fd, recordLength, name, Use::Records};
}

void CardStore::OpenTextForReading(Slot slot, const char* name) {
    OpenFile& f = Prepare(slot);
    CheckName(name);
    const int fd = TryOpenRegular(name, O_RDONLY);
    if (fd < 0) RaiseFileErrno(errno, name);
    f = OpenFile{fd, 0, name, Use::TextForReading};
}

void CardStore::OpenTextForWriting(Slot slot, const char* name) {
    OpenFile& f = Prepare(slot);
    CheckName(name);
    // Nothing is touched yet: WriteCounter replaces the file in one step.
    f = OpenFile{-1, 0, name, Use::TextForWriting};
}

namespace {

// Where record n of a record slot starts; `size` is the record being moved.
off_t RecordOffset(bool text, int recordLength, int n, std::size_t size) {
    if (text) Raise(code::kBadFileMode);
    if (static_cast<std::size_t>(recordLength) != size || n < 1) Raise(code::kIllegalFunctionCall);
    if (n > kMaxRecordNumber) Raise(code::kOverflow);
    return static_cast<off_t>(n - 1) * recordLength;
}

}  // namespace

void CardStore::ReadNumbered(Slot slot, int n, std::span<std::uint8_t> bytes) {
    OpenFile& f = Require(slot);
    const off_t at = RecordOffset(f.text(), f.recordLength, n, bytes.size());
    ReadAll(fs_, f.fd, bytes.data(), bytes.size(), at, f.name);
}

Overwritten CardStore::WriteNumbered(Slot slot, int n, std::span<const std::uint8_t> bytes) {
    const OpenFile& f = Require(slot);
    const off_t at = RecordOffset(f.text(), f.recordLength, n, bytes.size());
    return WriteRaw(slot, at, bytes.data(), bytes.size());
}

CardRecord CardStore::ReadRecord(Slot slot, int n) {
    CardRecord record;
    ReadNumbered(slot, n, record.bytes);
    return record;
}

FieldTitles CardStore::ReadTitles(Slot slot, int n) {
    FieldTitles titles;
    ReadNumbered(slot, n, titles.bytes);
    return titles;
}

Overwritten CardStore::WriteRecord(Slot slot, int n, const CardRecord& record) {
    return WriteNumbered(slot, n, record.bytes);
}

Overwritten CardStore::WriteTitles(Slot slot, int n, const FieldTitles& titles) {
    return WriteNumbered(slot, n, titles.bytes);
}

void CardStore::ReadRaw(Slot slot, long offset, void* buf, std::size_t n) {
    OpenFile& f = Require(slot);
    if (f.text()) Raise(code::kBadFileMode);
    if (offset < 0) Raise(code::kIllegalFunctionCall);
    ReadAll(fs_, f.fd, buf, n, offset, f.name);
}

CardStore::OpenFile& CardStore::RequireWritable(Slot slot, long offset) {
    OpenFile& f = Require(slot);
    if (f.text()) Raise(code::kBadFileMode);
    if (f.use == Use::ReadOnlyRecords)
        Raise(code::kPermissionDenied, f.name, "opened for reading only");
    if (offset < 0) Raise(code::kIllegalFunctionCall);
    return f;
}

Overwritten CardStore::WriteRaw(Slot slot, long offset, const void* buf, std::size_t n) {
    OpenFile& f = RequireWritable(slot, offset);

    // A full disk may take part of a write and refuse the rest. Half a record
    // must never stay behind: what lay under the write is kept so that it can
    // be put back, and the file is cut back to its old end.
    const off_t oldSize = fs_.Size(f.fd);
    if (oldSize < 0) RaiseFileErrno(errno, f.name);
    const off_t end = static_cast<off_t>(offset) + static_cast<off_t>(n);
    const std::size_t overlap =
        oldSize > offset ? static_cast<std::size_t>(std::min(oldSize, end) - offset) : 0;
    Overwritten old{offset, n, oldSize, std::vector<std::uint8_t>(overlap)};
    if (overlap > 0) ReadAll(fs_, f.fd, old.bytes.data(), overlap, offset, f.name);

    // A failed sync counts as a failed write: the bytes may not be on the
    // disk, and a card the user was told is not stored must not stay behind.
    std::size_t done = 0;
    int failure = TryWriteStreamed(fs_, f.fd, buf, n, offset, done);
    if (failure == 0 && fs_.FDataSync(f.fd) != 0) failure = errno;
    if (failure == 0) return old;
    if (done > 0) PutBack(f.fd, old, done);  // the failure above is the one to report
    RaiseFileErrno(failure, f.name);
}

void CardStore::WritePiece(Slot slot, long offset, const void* buf, std::size_t n) {
    OpenFile& f = RequireWritable(slot, offset);
    WriteAll(fs_, f.fd, buf, n, static_cast<off_t>(offset), f.name);
    fs_.StartWriteBack(f.fd, static_cast<off_t>(offset), static_cast<off_t>(n));
}

void CardStore::SyncData(Slot slot) {
    OpenFile& f = Require(slot);
    if (fs_.FDataSync(f.fd) != 0) RaiseFileErrno(errno, f.name);
}

int CardStore::PutBack(int fd, const Overwritten& written, std::size_t done) {
    std::size_t restored = 0;
    int failure = TryWriteAll(fs_, fd, written.bytes.data(), std::min(written.bytes.size(), done),
                              written.offset, restored);
    const std::int64_t end = written.offset + static_cast<std::int64_t>(written.length);
    if (end > written.oldLength && fs_.Truncate(fd, written.oldLength) != 0 && failure == 0)
        failure = errno;
    if (fs_.FDataSync(fd) != 0 && failure == 0) failure = errno;
    return failure;
}

void CardStore::TakeBack(Slot slot, const Overwritten& written) {
    OpenFile& f = Require(slot);
    if (f.text()) Raise(code::kBadFileMode);
    if (const int failure = PutBack(f.fd, written, written.length); failure != 0)
        RaiseFileErrno(failure, f.name);
}

void CardStore::CloseOrTakeBack(Slot slot, const Overwritten& written) {
    const OpenFile f = Require(slot);
    try {
        Close(slot);
    } catch (const RunError&) {
        // Best effort: the close's failure is the one to report.
        try {
            OpenRecords(slot, f.name.c_str(), f.recordLength);
            TakeBack(slot, written);
        } catch (const RunError&) {
        }
        try {
            Close(slot);
        } catch (const RunError&) {
        }
        throw;
    }
}

std::int64_t CardStore::Length(Slot slot) {
    OpenFile& f = Require(slot);
    if (f.fd < 0) Raise(code::kBadFileMode);
    const off_t size = fs_.Size(f.fd);
    if (size < 0) RaiseFileErrno(errno, f.name);
    return size;
}

std::int16_t CardStore::ReadCounter(Slot slot) {
    OpenFile& f = Require(slot);
    if (f.use != Use::TextForReading) Raise(code::kBadFileMode);
    off_t offset = 0;
    return ParseCounter([&](std::uint8_t* buf, std::size_t n) {
        ssize_t got;
        do {
            got = fs_.PRead(f.fd, buf, n, offset);
        } while (got < 0 && errno == EINTR);
        if (got < 0) RaiseFileErrno(errno, f.name);
        offset += got;
        return static_cast<std::size_t>(got);
    });
}

void CardStore::WriteCounter(Slot slot, std::int16_t value) {
    OpenFile& f = Require(slot);
    if (f.use != Use::TextForWriting || f.name != kCounterFile) Raise(code::kBadFileMode);
    ReplaceCounter(value);
}

void CardStore::PrepareCounter(std::int16_t value) {
    // The new line goes to a file beside the counter, synced, and is then
    // renamed over it: the counter file is always wholly old or wholly new.
    const std::string line = CounterLine(value);
    if (fs_.UnlinkAt(dirfd_, kNewCounter.c_str()) != 0 && errno != ENOENT)
        RaiseFileErrno(errno, kNewCounter);
    int fd = -1;
    try {
        fd = TryOpenRegular(kNewCounter.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0) RaiseFileErrno(errno, kNewCounter);
    } catch (const RunError&) {
        DiscardCounter();  // made but not a plain file after all, or never made
        throw;
    }

    std::optional<RunError> failure;
    try {
        WriteAll(fs_, fd, line.data(), line.size(), 0, kNewCounter);
        if (fs_.FSync(fd) != 0) RaiseFileErrno(errno, kNewCounter);
    } catch (const RunError& e) {
        failure = e;
    }
    if (CloseFails(fs_, fd) && !failure)
        failure = RunError(CodeForFileErrno(errno), kNewCounter, FileErrnoText(errno));
    if (failure) {
        DiscardCounter();  // the failure above is the one to report
        throw *failure;
    }
}

void CardStore::CommitCounter() {
    try {
        RequireReplaceable(kCounterFile);
        if (fs_.RenameAt(dirfd_, kNewCounter.c_str(), kCounterFile) != 0)
            RaiseFileErrno(errno, kCounterFile);
    } catch (const RunError&) {
        DiscardCounter();
        throw;
    }
}

void CardStore::DiscardCounter() {
    fs_.UnlinkAt(dirfd_, kNewCounter.c_str());
}

void CardStore::ReplaceCounter(std::int16_t value) {
    PrepareCounter(value);
    CommitCounter();
    SyncDirectory();
}

std::optional<struct stat> CardStore::Look(const char* name) {
    struct stat st {};
    if (fs_.StatAt(dirfd_, name, &st) == 0) return st;
    if (errno == ENOENT) return std::nullopt;
    RaiseFileErrno(errno, name);
}

bool CardStore::Exists(const char* name) {
    CheckName(name);
    return Look(name).has_value();
}

bool CardStore::IsRegularFile(const char* name) {
    CheckName(name);
    const std::optional<struct stat> st = Look(name);
    return st && S_ISREG(st->st_mode);
}

void CardStore::RequireReplaceable(const char* name) {
    const std::optional<struct stat> st = Look(name);
    if (st && !S_ISREG(st->st_mode)) Raise(code::kPathAccess, name, "not a regular file");
}

void CardStore::Delete(const char* name) {
    CheckName(name);
    if (fs_.UnlinkAt(dirfd_, name) != 0) RaiseFileErrno(errno, name);
    SyncDirectory();
}

void CardStore::Rename(const char* from, const char* to) {
    CheckName(from);
    CheckName(to);
    RequireReplaceable(to);
    if (fs_.RenameAt(dirfd_, from, to) != 0) RaiseFileErrno(errno, to);
    SyncDirectory();
}

void CardStore::SyncDirectory() {
    // Opened afresh so that any directory descriptor (or AT_FDCWD) will do.
    const int fd = fs_.OpenAt(dirfd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) RaiseFileErrno(errno, kDirectoryName);
    const int synced = fs_.FSync(fd);
    const int syncErr = errno;
    const bool closeFailed = CloseFails(fs_, fd);
    const int closeErr = errno;
    // EINVAL: a file system that cannot sync directories; there is nothing more to do.
    if (synced != 0 && syncErr != EINVAL) RaiseFileErrno(syncErr, kDirectoryName);
    if (closeFailed) RaiseFileErrno(closeErr, kDirectoryName);
}

int CountRoundedDown(std::int64_t length) {
    if (length <= 0) return 0;
    return static_cast<int>(std::min<std::int64_t>(length / kRecordSize, INT_MAX));
}

bool CardStore::IsCardFile(dev_t device, ino_t inode) const {
    // Only a look: a failure means that the name holds no file to compare.
    // A link at a card file's name is not a card file: the store opens none.
    for (const char* name : {kRecordFile, kTitleFile, kCounterFile, kWorkFile}) {
        struct stat st {};
        if (fs_.StatAt(dirfd_, name, &st) == 0 && st.st_dev == device && st.st_ino == inode)
            return true;
    }
    return false;
}

int CountRoundedToNearest(std::int64_t length) {
    if (length <= 0) return 0;
    // 283 is odd, so no length lies exactly half way.
    return static_cast<int>(
        std::min<std::int64_t>((length + kRecordSize / 2) / kRecordSize, INT_MAX));
}

}  // namespace tabulon
