// Records stored with their counter: whichever call fails, both are old (the
// failure reported) or both new; whichever call a crash stops at, the counter
// is never ahead of the records and no work file stands in the way.

#include "store/counted_write.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "support/faulty_file_system.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::FsCall;
using test::RaisedCode;

const std::string kNewCounter = std::string(kCounterFile) + ".new";

CardRecord Filled(char fill) {
    CardRecord r;
    r.bytes.fill(static_cast<std::uint8_t>(fill));
    return r;
}

std::string Bytes(const std::vector<CardRecord>& records) {
    std::string out;
    for (const CardRecord& r : records) out.append(r.bytes.begin(), r.bytes.end());
    return out;
}

// Two cards and a partial third that the new records cover, so that taking
// them back both restores old bytes and cuts the file.
const std::string kOldRecords = std::string(2 * kRecordSize, 'o') + "partial";
const std::string kOldCounter = " 2 \r\n";
const std::vector<CardRecord> kNew{Filled('a'), Filled('b')};
const std::string kNewRecords = std::string(2 * kRecordSize, 'o') + Bytes(kNew);

struct Store {
    test::TempDir dir;
    test::FaultyFileSystem fs;
    CardStore store{dir.fd(), fs};

    Store() {
        dir.Write(kRecordFile, kOldRecords);
        dir.Write(kCounterFile, kOldCounter);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    }
    int Write() {
        return RaisedCode([&] { WriteCountedRecords(store, Slot::Records, 3, kNew, 2, 4); });
    }
};

TEST(WriteCountedRecords, StoresTheRecordsAndTheCounter) {
    Store s;
    s.dir.Write(kNewCounter, "stale");
    EXPECT_EQ(s.Write(), 0);
    EXPECT_EQ(s.dir.Read(kRecordFile), kNewRecords);
    EXPECT_EQ(s.dir.Read(kCounterFile), " 4 \r\n");
    EXPECT_FALSE(s.dir.Exists(kNewCounter));
}

TEST(WriteCountedRecords, AFailureAnywhereLeavesBothOld) {
    const int steps = [] {
        Store s;
        const int before = s.fs.calls(FsCall::Any);
        EXPECT_EQ(s.Write(), 0);
        return s.fs.calls(FsCall::Any) - before;
    }();
    for (int k = 1; k <= steps; ++k) {
        Store s;
        s.fs.FailNth(FsCall::Any, k, EIO);
        EXPECT_NE(s.Write(), 0) << "call " << k << " failed unreported";
        s.fs.ClearFaults();
        EXPECT_EQ(s.dir.Read(kRecordFile), kOldRecords) << "call " << k;
        EXPECT_EQ(s.dir.Read(kCounterFile), kOldCounter) << "call " << k;
        EXPECT_FALSE(s.dir.Exists(kNewCounter)) << "call " << k;
    }
}

TEST(WriteCountedRecords, ACrashAnywhereLeavesTheCounterAtOrBehindTheRecords) {
    for (int k = 1;; ++k) {
        Store s;
        s.fs.CrashAt(k);
        s.Write();
        const bool crashed = s.fs.crashed();
        const std::string records = s.dir.Read(kRecordFile);
        const std::string counter = s.dir.Read(kCounterFile);
        const std::string where = "crash at call " + std::to_string(k);
        // The new records are written whole before the counter moves.
        EXPECT_TRUE(records == kOldRecords || records == kNewRecords) << where;
        EXPECT_TRUE(counter == kOldCounter || (counter == " 4 \r\n" && records == kNewRecords))
            << where << ": " << counter;
        if (!crashed) break;
    }
}

}  // namespace
}  // namespace tabulon
