#pragma once
// The card files and the three numbered slots through which every operation
// opens them: 1 the record file, 2 the counter or a work file, 3 the title file.
// Every failure is raised as a RunError with its code.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "store/file_system.hpp"

namespace tabulon {

inline constexpr const char* kRecordFile = "zapis.dat";
inline constexpr const char* kTitleFile = "setdata.dat";
inline constexpr const char* kCounterFile = "data.idx";
inline constexpr const char* kWorkFile = "temp.dat";

// The work file in which a card file's new content is made before it is
// renamed over the file, e.g. "zapis.dat.new".
std::string WorkFileFor(const std::string& name);

// The numbers are the slots' own: 1 always holds the record file and 3 the
// title file; 2 holds whichever other file an operation needs, the counter
// file or a work file.
enum class Slot { Records = 1, Second = 2, Titles = 3 };

// How a file of records is opened. Read serves the operations that only
// read, so that they work on files the user may only read.
enum class Access { ReadWrite, Read };

// What a write replaced, so that the write can be taken back: the bytes it
// covered and the file's length before it.
struct Overwritten {
    long offset = 0;
    std::size_t length = 0;  // of the write
    std::int64_t oldLength = 0;
    std::vector<std::uint8_t> bytes;
};

class CardStore {
  public:
    // dirfd: the directory holding the card files (the program passes the
    // current directory). The store does not own it.
    explicit CardStore(int dirfd, FileSystem& fs = PosixFileSystem());
    ~CardStore();
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;

    // The card directory and its file system, for the readers of the card
    // directory model (directory_facts.hpp) beside the slots.
    int directory() const { return dirfd_; }
    FileSystem& fileSystem() const { return fs_; }

    void Close(Slot slot);
    void CloseAll();
    bool IsOpen(Slot slot) const;

    // The card files are opened only as regular files: a link at the name, a
    // FIFO, a device, a socket or a directory is refused with the general
    // message and left as it is. Opening never blocks.

    // Opens (creating when missing, never shortening) a file of fixed-length records.
    void OpenRecords(Slot slot, const char* name, int recordLength,
                     Access access = Access::ReadWrite);
    // Makes a new, empty file of records for reading and writing: a work file,
    // whose leftover the caller has removed. Nothing there is ever reused.
    // Its name becomes durable with the rename that puts it in place.
    void CreateRecords(Slot slot, const char* name, int recordLength);
    // The counter file; reading fails with 53 when it is missing.
    void OpenTextForReading(Slot slot, const char* name);
    void OpenTextForWriting(Slot slot, const char* name);

    // Record n (1-based) of a record-file slot: bytes past the end read as 0.
    CardRecord ReadRecord(Slot slot, int n);
    FieldTitles ReadTitles(Slot slot, int n);
    // Writes one whole record and syncs it before returning. A write that
    // fails is taken back before the failure is raised; one that succeeds
    // returns what it replaced, for TakeBack.
    Overwritten WriteRecord(Slot slot, int n, const CardRecord& record);
    Overwritten WriteTitles(Slot slot, int n, const FieldTitles& titles);
    // Raw record bytes, for copying whole files of records. WriteRaw syncs
    // before returning, like WriteRecord: write a whole file in one call (a
    // long write has the disk's write-back started as it goes).
    void ReadRaw(Slot slot, long offset, void* buf, std::size_t n);
    Overwritten WriteRaw(Slot slot, long offset, const void* buf, std::size_t n);
    // A work file (one CreateRecords made) written as its content comes:
    // each piece has the disk's write-back started at once, and SyncData
    // makes the whole durable at its end. A failure is only raised: the
    // work file is the caller's to discard.
    void WritePiece(Slot slot, long offset, const void* buf, std::size_t n);
    void SyncData(Slot slot);
    // Puts back what a write to the slot's file replaced, and syncs it.
    void TakeBack(Slot slot, const Overwritten& written);
    // Closes the slot after a write; when the close reports a failure, the
    // write is taken back (the file opened again) before the failure is
    // raised, so that a write reported as failed leaves nothing behind.
    void CloseOrTakeBack(Slot slot, const Overwritten& written);

    std::int64_t Length(Slot slot);

    std::int16_t ReadCounter(Slot slot);
    // Replaces the counter file atomically: it is never seen empty or half written.
    void WriteCounter(Slot slot, std::int16_t value);

    // The counter file replaced in steps, so that records can be stored with
    // it (see counted_write.hpp). PrepareCounter writes and syncs the new line
    // in "data.idx.new", the program's own work file: a leftover one is
    // removed, and the new one is made afresh, never through a link.
    // CommitCounter renames it over "data.idx" (refused when anything but a
    // regular file is there) without syncing the directory; when it fails,
    // the prepared file is removed. DiscardCounter removes it; it reports nothing.
    void PrepareCounter(std::int16_t value);
    void CommitCounter();
    void DiscardCounter();
    // The three steps and the directory sync: WriteCounter without a slot.
    void ReplaceCounter(std::int16_t value);

    // Whether there is an entry of this name in the card directory, of any
    // kind (a dangling link counts); and whether it is a regular file.
    bool Exists(const char* name);
    bool IsRegularFile(const char* name);
    // Whether the file with this identity is one of the four card files of
    // the directory, by whatever name or link it is reached.
    bool IsCardFile(dev_t device, ino_t inode) const;
    // Removes the name: a link goes, never its target.
    void Delete(const char* name);
    // rename(2) within the card directory, then the directory is synced. A
    // name replaced must be a regular file: a user's link there is never
    // turned into a detached copy.
    void Rename(const char* from, const char* to);
    void SyncDirectory();

  private:
    // What a slot's file was opened as, which decides the calls it takes.
    enum class Use { Records, ReadOnlyRecords, TextForReading, TextForWriting };
    struct OpenFile {
        int fd = -1;
        int recordLength = 0;
        std::string name;
        Use use = Use::Records;
        bool text() const { return use == Use::TextForReading || use == Use::TextForWriting; }
    };
    std::optional<std::size_t> IndexOf(Slot slot) const;
    OpenFile& Require(Slot slot);
    // A record-file slot open for writing, at an offset that can be one.
    OpenFile& RequireWritable(Slot slot, long offset);
    OpenFile& Prepare(Slot slot);
    // openat(2) of a card file, never through a link and never waiting: the
    // descriptor; -1 with errno set when the open fails; a RunError when
    // the entry is not a regular file.
    int TryOpenRegular(const char* name, int flags);
    // Raises unless `name` is missing or a regular file.
    void RequireReplaceable(const char* name);
    // The entry at the name, not followed if a link; nullopt when there is none.
    std::optional<struct stat> Look(const char* name);
    // Record n of a record slot, whose length must be bytes.size().
    void ReadNumbered(Slot slot, int n, std::span<std::uint8_t> bytes);
    Overwritten WriteNumbered(Slot slot, int n, std::span<const std::uint8_t> bytes);
    // Puts back the first `done` bytes of what a write replaced and the old
    // length, then syncs: every step tried; 0 or the first failure's errno.
    int PutBack(int fd, const Overwritten& written, std::size_t done);

    int dirfd_;
    FileSystem& fs_;
    std::array<OpenFile, 3> slots_;
};

// Record counts from a file length: rounded down, and rounded to the nearest.
int CountRoundedDown(std::int64_t length);
int CountRoundedToNearest(std::int64_t length);

}  // namespace tabulon
