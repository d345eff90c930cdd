// Failing file system calls: every failure is a RunError with its code, and
// the card files are left wholly old or wholly new.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "store/card_store.hpp"
#include "support/faulty_file_system.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::FsCall;
using test::RaisedCode;

const std::string kTempCounter = std::string(kCounterFile) + ".new";
const std::string kOldCounter = " 12 \r\n";

class StoreFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write(kCounterFile, kOldCounter);
        dir.Write(kRecordFile, std::string(2 * kRecordSize, 'o'));
    }

    int WriteCounter(std::int16_t value) {
        return RaisedCode([&] {
            store.Close(Slot::Second);
            store.OpenTextForWriting(Slot::Second, kCounterFile);
            store.WriteCounter(Slot::Second, value);
        });
    }

    test::TempDir dir;
    test::FaultyFileSystem fs;
    CardStore store{dir.fd(), fs};
};

TEST_F(StoreFaultsTest, FailedCounterWriteKeepsTheOldCounter) {
    struct Case {
        const char* what;
        FsCall kind;
        int err;
        int code;
    };
    const Case cases[] = {
        {"create the temporary file", FsCall::Open, EACCES, code::kPermissionDenied},
        {"write", FsCall::Write, ENOSPC, code::kDiskFull},
        {"write", FsCall::Write, EIO, code::kPathAccess},
        {"fsync", FsCall::Sync, EIO, code::kPathAccess},
        {"close", FsCall::Close, EIO, code::kPathAccess},
        {"rename", FsCall::Rename, EROFS, code::kPermissionDenied},
    };
    for (const Case& c : cases) {
        fs.FailNth(c.kind, 1, c.err);
        EXPECT_EQ(WriteCounter(99), c.code) << c.what;
        fs.ClearFaults();
        EXPECT_EQ(dir.Read(kCounterFile), kOldCounter) << c.what;
        EXPECT_FALSE(dir.Exists(kTempCounter)) << c.what;
    }
}

TEST_F(StoreFaultsTest, WriteThatTakesNoByteIsADiskFull) {
    fs.ShortWrite(1, 0);
    EXPECT_EQ(WriteCounter(99), code::kDiskFull);
    EXPECT_EQ(dir.Read(kCounterFile), kOldCounter);
    EXPECT_FALSE(dir.Exists(kTempCounter));
}

TEST_F(StoreFaultsTest, ShortWritesAreCompleted) {
    fs.ShortWrite(1, 2);
    EXPECT_EQ(WriteCounter(345), 0);
    EXPECT_EQ(dir.Read(kCounterFile), " 345 \r\n");
    EXPECT_GE(fs.calls(FsCall::Write), 2);
}

// Whatever single call fails, the counter is the old one or the new one, and
// no temporary file is left. A failure after the rename is still reported.
TEST_F(StoreFaultsTest, CounterIsWhollyOldOrNewWhicheverCallFails) {
    const int before = fs.calls(FsCall::Any);
    ASSERT_EQ(WriteCounter(12), 0);
    const int steps = fs.calls(FsCall::Any) - before;
    ASSERT_GE(steps, 6);  // open, write, fsync, close, rename, directory sync

    for (int n = 1; n <= steps; ++n) {
        dir.Write(kCounterFile, " 5 \r\n");
        fs.FailNth(FsCall::Any, n, EIO);
        const int raised = WriteCounter(6);
        const int fired = fs.faultsFired();
        fs.ClearFaults();
        const std::string now = dir.Read(kCounterFile);
        EXPECT_TRUE(now == " 5 \r\n" || now == " 6 \r\n") << "call " << n << ": " << now;
        EXPECT_NE(raised, 0) << "call " << n << " failed unreported";
        EXPECT_FALSE(dir.Exists(kTempCounter)) << "call " << n;
        EXPECT_EQ(fired, n) << "call " << n;
    }
}

TEST_F(StoreFaultsTest, FailedRecordWriteRaisesItsCode) {
    struct Case {
        FsCall kind;
        int err;
        int code;
    };
    const Case cases[] = {
        {FsCall::Write, ENOSPC, code::kDiskFull},        {FsCall::Write, EDQUOT, code::kDiskFull},
        {FsCall::Write, EFBIG, code::kDiskFull},         {FsCall::Write, EIO, code::kPathAccess},
        {FsCall::Write, EPERM, code::kPermissionDenied}, {FsCall::DataSync, EIO, code::kPathAccess},
        {FsCall::DataSync, ENOSPC, code::kDiskFull},
    };
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    CardRecord card;
    card.SetField(1, "new");
    for (const Case& c : cases) {
        fs.FailNth(c.kind, 1, c.err);
        EXPECT_EQ(RaisedCode([&] { store.WriteRecord(Slot::Records, 3, card); }), c.code);
        fs.ClearFaults();
    }
    fs.ShortWrite(1, 0);
    EXPECT_EQ(RaisedCode([&] { store.WriteRecord(Slot::Records, 3, card); }), code::kDiskFull);
    fs.ShortWrite(1, 100);  // a short write is carried on from where it stopped
    store.WriteRecord(Slot::Records, 3, card);
    EXPECT_EQ(dir.Read(kRecordFile).substr(2 * kRecordSize),
              std::string(card.bytes.begin(), card.bytes.end()));
}

// A write of more than a MiB goes a MiB of the file at a time, the disk's
// write-back of each piece but the last started at once. That head start
// failing changes nothing (the sync says whether the bytes are stored); a
// piece that fails leaves the file as it was.
TEST_F(StoreFaultsTest, LongWriteGoesInPiecesAndAFailingPieceLeavesTheFileAsItWas) {
    const std::string old = dir.Read(kRecordFile);
    std::string bytes((std::size_t{3} << 20) + 5000, '\0');  // from 566: to 1, 2, 3 MiB and on
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251 + 1);
    struct Case {
        const char* what;
        FsCall kind;
        int nth, err;
        int code;
        int writeBacks;
    };
    const Case cases[] = {
        {"no fault", FsCall::Any, 0, 0, 0, 3},
        {"a head start refused", FsCall::WriteBack, 1, EIO, 0, 3},
        {"the second piece", FsCall::Write, 2, ENOSPC, code::kDiskFull, 1},
        {"the last piece", FsCall::Write, 4, EIO, code::kPathAccess, 3},
        {"the sync", FsCall::DataSync, 1, EIO, code::kPathAccess, 3},
    };
    for (const Case& c : cases) {
        dir.Write(kRecordFile, old);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
        if (c.nth > 0) fs.FailNth(c.kind, c.nth, c.err);
        const int writeBacks = fs.calls(FsCall::WriteBack);
        EXPECT_EQ(RaisedCode([&] {
                      store.WriteRaw(Slot::Records, 2 * kRecordSize, bytes.data(), bytes.size());
                  }),
                  c.code)
            << c.what;
        EXPECT_EQ(fs.calls(FsCall::WriteBack) - writeBacks, c.writeBacks) << c.what;
        fs.ClearFaults();
        store.Close(Slot::Records);
        EXPECT_TRUE(dir.Read(kRecordFile) == (c.code == 0 ? old + bytes : old)) << c.what;
    }
}

// A write whose sync fails is taken back: the user is told the card was not
// stored, so it must not be there to be typed in a second time.
TEST_F(StoreFaultsTest, FailedSyncTakesTheWriteBack) {
    const std::string old = dir.Read(kRecordFile);
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    CardRecord card;
    card.SetField(1, "new");
    for (int n : {3, 1}) {  // appended, written over
        const int syncs = fs.calls(FsCall::DataSync);
        fs.FailNth(FsCall::DataSync, 1, EIO);
        EXPECT_EQ(RaisedCode([&] { store.WriteRecord(Slot::Records, n, card); }), code::kPathAccess)
            << n;
        fs.ClearFaults();
        EXPECT_EQ(dir.Read(kRecordFile), old) << n;
        EXPECT_EQ(fs.calls(FsCall::DataSync) - syncs, 2) << n << ": repair not synced";
    }
}

// The repair after a refused write tries each step even when one fails, syncs
// what it put back, and reports the write's own failure. The card written
// starts inside a partial last card, so it both covers old bytes and grows
// the file.
TEST_F(StoreFaultsTest, RepairAfterARefusedWriteTriesEveryStep) {
    struct Case {
        const char* what;  // the repair step that fails as well
        FsCall kind;
        int nth;
    };
    const Case cases[] = {
        {"nothing", FsCall::Any, 0},
        {"putting back", FsCall::Write, 3},  // 1: cut short, 2: refused
        {"truncate", FsCall::Truncate, 1},
        {"sync", FsCall::DataSync, 1},
    };
    const std::string old(2 * kRecordSize + 100, 'o');
    CardRecord card;
    card.SetField(1, "new");
    for (const Case& c : cases) {
        dir.Write(kRecordFile, old);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
        const int truncates = fs.calls(FsCall::Truncate);
        const int syncs = fs.calls(FsCall::DataSync);
        fs.ShortWrite(1, 150);
        fs.FailNth(FsCall::Write, 2, ENOSPC);
        if (c.nth > 0) fs.FailNth(c.kind, c.nth, EIO);
        EXPECT_EQ(RaisedCode([&] { store.WriteRecord(Slot::Records, 3, card); }), code::kDiskFull)
            << c.what;
        fs.ClearFaults();
        store.Close(Slot::Records);
        EXPECT_EQ(fs.calls(FsCall::Truncate) - truncates, 1) << c.what;
        EXPECT_EQ(fs.calls(FsCall::DataSync) - syncs, 1) << c.what;
        const std::string now = dir.Read(kRecordFile);
        if (c.kind == FsCall::Write) {
            EXPECT_EQ(now.size(), old.size()) << c.what;
        } else if (c.kind == FsCall::Truncate) {
            EXPECT_EQ(now.substr(0, old.size()), old) << c.what;
        } else {
            EXPECT_EQ(now, old) << c.what;
        }
    }
}

TEST_F(StoreFaultsTest, ShortReadsAreCompletedAndFailedReadsRaise) {
    dir.Write(kRecordFile, std::string(kRecordSize, 'a') + std::string(kRecordSize, 'b'));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    fs.ShortRead(1, 7);
    const CardRecord two = store.ReadRecord(Slot::Records, 2);
    EXPECT_EQ(two.Field(13), std::string(50, 'b'));
    EXPECT_EQ(two.Field(1), std::string(25, 'b'));

    fs.FailNth(FsCall::Read, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.ReadRecord(Slot::Records, 1); }), code::kPathAccess);
    fs.FailNth(FsCall::Size, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.Length(Slot::Records); }), code::kPathAccess);

    dir.Write(kCounterFile, "  1234 \r\n");
    store.OpenTextForReading(Slot::Second, kCounterFile);
    fs.ShortRead(1, 3);
    EXPECT_EQ(store.ReadCounter(Slot::Second), 1234);
}

TEST_F(StoreFaultsTest, FailedOpensRaiseTheirCodes) {
    fs.FailNth(FsCall::Open, 1, EACCES);
    EXPECT_EQ(RaisedCode([&] { store.OpenRecords(Slot::Records, kRecordFile, kRecordSize); }),
              code::kPermissionDenied);
    EXPECT_FALSE(store.IsOpen(Slot::Records));
    fs.FailNth(FsCall::Open, 2, ENOSPC);  // the missing title file cannot be created
    EXPECT_EQ(RaisedCode([&] { store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize); }),
              code::kDiskFull);
    EXPECT_FALSE(dir.Exists(kTitleFile));
}

TEST_F(StoreFaultsTest, FailedCloseIsReportedAndTheSlotIsClosed) {
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    fs.FailNth(FsCall::Close, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.CloseAll(); }), code::kPathAccess);
    EXPECT_FALSE(store.IsOpen(Slot::Records));
    EXPECT_FALSE(store.IsOpen(Slot::Titles));  // the others are closed all the same
}

TEST_F(StoreFaultsTest, RenameOrItsDirectorySyncFailingIsReported) {
    dir.Write(kWorkFile, "sorted");
    fs.FailNth(FsCall::Rename, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.Rename(kWorkFile, kRecordFile); }), code::kPathAccess);
    EXPECT_TRUE(dir.Exists(kWorkFile));
    fs.FailNth(FsCall::Sync, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.Rename(kWorkFile, kRecordFile); }), code::kPathAccess);
    EXPECT_EQ(dir.Read(kRecordFile), "sorted");
}

TEST_F(StoreFaultsTest, DeleteSyncsTheDirectoryAndReportsItsFailure) {
    dir.Write(kWorkFile, "stale");
    fs.FailNth(FsCall::Sync, 1, EIO);
    EXPECT_EQ(RaisedCode([&] { store.Delete(kWorkFile); }), code::kPathAccess);
    EXPECT_FALSE(dir.Exists(kWorkFile));
}

}  // namespace
}  // namespace tabulon

namespace tabulon {
namespace {

// A failure names the file it concerns and says why, for the command line;
// the screens go on showing only its code's message.
TEST(StoreErrors, NameTheFileAndTheCause) {
    struct Case {
        const char* what;
        std::function<void(test::TempDir&, test::FaultyFileSystem&, CardStore&)> run;
        std::string message;
    };
    const Case cases[] = {
        {"a directory at the record file",
         [](test::TempDir& d, test::FaultyFileSystem&, CardStore& s) {
             std::filesystem::create_directory(d.File(kRecordFile));
             s.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
         },
         "zapis.dat: Is a directory"},
        {"a full disk",
         [](test::TempDir&, test::FaultyFileSystem& fs, CardStore& s) {
             s.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
             fs.FailNth(FsCall::Write, 1, ENOSPC);
             s.WriteRecord(Slot::Records, 1, CardRecord{});
         },
         "zapis.dat: No space left on device"},
        {"an input/output error at a read",
         [](test::TempDir& d, test::FaultyFileSystem& fs, CardStore& s) {
             d.Write(kRecordFile, std::string(kRecordSize, 'x'));
             s.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
             fs.FailNth(FsCall::Read, 1, EIO);
             s.ReadRecord(Slot::Records, 1);
         },
         "zapis.dat: Input/output error"},
        {"a counter that holds no number",
         [](test::TempDir& d, test::FaultyFileSystem&, CardStore& s) {
             d.Write(kCounterFile, "x\r\n");
             s.OpenTextForReading(Slot::Second, kCounterFile);
             s.ReadCounter(Slot::Second);
         },
         "data.idx: not a number"},
        {"a rename refused",
         [](test::TempDir& d, test::FaultyFileSystem& fs, CardStore& s) {
             d.Write("zapis.dat.new", "");
             fs.FailNth(FsCall::Rename, 1, EXDEV);
             s.Rename("zapis.dat.new", kRecordFile);
         },
         "zapis.dat: Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::FaultyFileSystem fs;
        CardStore store(dir.fd(), fs);
        const auto e = test::Raised([&] { c.run(dir, fs, store); });
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(std::string(e->what()), c.message) << c.what;
    }
}

}  // namespace
}  // namespace tabulon
