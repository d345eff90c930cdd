#pragma once
// The card files and the three numbered slots through which every operation
// opens them: 1 the record file, 2 the counter or work file, 3 the title file.
// Every failure is raised as a RunError with its code.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "store/file_system.hpp"

namespace tabulon {

inline constexpr const char* kRecordFile = "zapis.dat";
inline constexpr const char* kTitleFile = "setdata.dat";
inline constexpr const char* kCounterFile = "data.idx";
inline constexpr const char* kWorkFile = "temp.dat";

enum class Slot { Records = 1, Counter = 2, Titles = 3 };

class CardStore {
  public:
    // dirfd: the directory holding the card files (the program passes the
    // current directory). The store does not own it.
    explicit CardStore(int dirfd, FileSystem& fs = PosixFileSystem());
    ~CardStore();
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;

    void Close(Slot slot);
    void CloseAll();
    bool IsOpen(Slot slot) const;

    // Opens (creating when missing, never shortening) a file of fixed-length records.
    void OpenRecords(Slot slot, const char* name, int recordLength);
    // The counter file; reading fails with 53 when it is missing.
    void OpenTextForReading(Slot slot, const char* name);
    void OpenTextForWriting(Slot slot, const char* name);

    // Record n (1-based) of a record-file slot: bytes past the end read as 0.
    CardRecord ReadRecord(Slot slot, int n);
    FieldTitles ReadTitles(Slot slot, int n);
    // Writes one whole record and syncs it before returning.
    void WriteRecord(Slot slot, int n, const CardRecord& record);
    void WriteTitles(Slot slot, int n, const FieldTitles& titles);
    // Raw record bytes, for copying whole files of records. WriteRaw syncs
    // before returning, like WriteRecord: write a whole file in one call.
    void ReadRaw(Slot slot, long offset, void* buf, std::size_t n);
    void WriteRaw(Slot slot, long offset, const void* buf, std::size_t n);

    std::int64_t Length(Slot slot);

    std::int16_t ReadCounter(Slot slot);
    // Replaces the counter file atomically: it is never seen empty or half written.
    void WriteCounter(Slot slot, std::int16_t value);

    // Whether a file exists in the card directory (no slot involved).
    bool Exists(const char* name);
    // Whether the file with this identity is one of the four card files of
    // the directory, by whatever name or link it is reached.
    bool IsCardFile(dev_t device, ino_t inode) const;
    void Delete(const char* name);
    // rename(2) within the card directory, then the directory is synced.
    void Rename(const char* from, const char* to);
    void SyncDirectory();

  private:
    struct OpenFile {
        int fd = -1;
        int recordLength = 0;
        std::string name;
        bool text = false;
        bool forWriting = false;
    };
    OpenFile& Require(Slot slot);
    OpenFile& Prepare(Slot slot);
    // Record n of a record slot, whose length must be bytes.size().
    void ReadNumbered(Slot slot, int n, std::span<std::uint8_t> bytes);
    void WriteNumbered(Slot slot, int n, std::span<const std::uint8_t> bytes);

    int dirfd_;
    FileSystem& fs_;
    std::array<OpenFile, 3> slots_;
};

// Record counts from a file length: rounded down, and rounded to the nearest.
int CountRoundedDown(std::int64_t length);
int CountRoundedToNearest(std::int64_t length);

}  // namespace tabulon
