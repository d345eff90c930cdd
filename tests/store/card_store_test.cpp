/*
 * Runs the card store on real files in a temporary directory, from opening and closing its slots
 * to records, titles, raw bytes and whole-file operations. A test puts bytes in place through the
 * directory helper, works on them through a slot, then reads the file back past the store, so both
 * views must agree. A slot has to be opened in the right way before use and closed before it is
 * opened again; the misuse tests pin the error raised otherwise. Record numbers start at 1, and a
 * record is 283 bytes.
 */
#include "store/card_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::RaisedCode;

// A record whose every byte is `fill`, so a file of them shows where each lies.
CardRecord Filled(char fill) {
    CardRecord r;
    r.bytes.fill(static_cast<std::uint8_t>(fill));
    return r;
}

// One whole record for each letter, so Records("ab") is 566 bytes, the first 283 of them 'a'.
std::string Records(const std::string& fills) {
    std::string bytes;
    for (char c : fills) bytes += std::string(kRecordSize, c);
    return bytes;
}

class CardStoreTest : public ::testing::Test {
  protected:
    // Declared before the store, which is built from its descriptor; members are also destroyed in
    // reverse order, so the directory outlasts the store.
    test::TempDir dir;
    CardStore store{dir.fd()};
};

TEST_F(CardStoreTest, OpeningAMissingRecordFileCreatesItEmpty) {
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    EXPECT_TRUE(dir.Exists(kRecordFile));
    EXPECT_EQ(store.Length(Slot::Records), 0);
    // Reading from the empty file raises nothing: the record comes back as all zeros.
    EXPECT_EQ(store.ReadRecord(Slot::Records, 1), CardRecord{});
}

TEST_F(CardStoreTest, OpeningAnExistingFileKeepsItsBytes) {
    dir.Write(kRecordFile, Records("ab") + "xy");
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    // The two odd bytes count in the length, as it is in bytes and not in whole records.
    EXPECT_EQ(store.Length(Slot::Records), 2 * kRecordSize + 2);
    EXPECT_EQ(store.ReadRecord(Slot::Records, 2), Filled('b'));
    store.Close(Slot::Records);
    EXPECT_EQ(dir.Read(kRecordFile), Records("ab") + "xy");
}

TEST_F(CardStoreTest, NewFilesGetReadWriteModeLessTheUmask) {
    // The mask belongs to the whole process, so it is set only around the open and put back at
    // once. With 022, a request for 0666 gives 0644.
    const mode_t old = umask(022);
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(dir.File(kRecordFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(CardStoreTest, ReadingPastTheEndGivesZerosAndLeavesTheFileAlone) {
    dir.Write(kRecordFile, Records("12345"));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    // Record 6 starts exactly at the end of the file and record 300 far beyond it. Neither read
    // may fail or make the file longer: it stays at 5 * 283 = 1415 bytes.
    EXPECT_EQ(store.ReadRecord(Slot::Records, 6), CardRecord{});
    EXPECT_EQ(store.ReadRecord(Slot::Records, 300), CardRecord{});
    EXPECT_EQ(store.ReadRecord(Slot::Records, 5), Filled('5'));
    EXPECT_EQ(store.Length(Slot::Records), 1415);
    store.Close(Slot::Records);
    EXPECT_EQ(dir.Read(kRecordFile).size(), 1415u);
}

TEST_F(CardStoreTest, PartialLastRecordReadsWithAZeroTail) {
    // 142 is the smallest tail that rounds up, being just over half of 283. The length is 1415 +
    // 142 = 1557, which is 5 cards rounded down and 6 to the nearest.
    dir.Write(kRecordFile, Records("12345") + std::string(142, 'p'));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    const std::int64_t length = store.Length(Slot::Records);
    EXPECT_EQ(length, 1557);
    EXPECT_EQ(CountRoundedDown(length), 5);
    EXPECT_EQ(CountRoundedToNearest(length), 6);
    const CardRecord six = store.ReadRecord(Slot::Records, 6);
    EXPECT_EQ(std::string(six.bytes.begin(), six.bytes.end()),
              std::string(142, 'p') + std::string(141, '\0'));
}

TEST(RecordCount, RoundsDownOrToTheNearest) {
    struct Case {
        std::int64_t length;
        int down, nearest;
    };
    // The pairs 141 and 142, and 1556 and 1557, lie on either side of the half; 1697 and 1698 on
    // either side of the sixth whole record. The last length holds 32767 records, the most a
    // 16-bit signed counter can count.
    const Case cases[] = {{0, 0, 0},    {1, 0, 0},    {141, 0, 0},  {142, 0, 1},
                          {283, 1, 1},  {1415, 5, 5}, {1417, 5, 5}, {1556, 5, 5},
                          {1557, 5, 6}, {1697, 5, 6}, {1698, 6, 6}, {32767LL * 283, 32767, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(CountRoundedDown(c.length), c.down) << c.length;
        EXPECT_EQ(CountRoundedToNearest(c.length), c.nearest) << c.length;
    }
}

TEST_F(CardStoreTest, WritingARecordChangesOnlyThatRecord) {
    dir.Write(kRecordFile, Records("abcde"));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    store.WriteRecord(Slot::Records, 3, Filled('X'));
    // Read while the slot is still open, so the write must have reached the file without waiting
    // for a close.
    EXPECT_EQ(dir.Read(kRecordFile), Records("abXde"));
    EXPECT_EQ(store.ReadRecord(Slot::Records, 3), Filled('X'));
}

TEST_F(CardStoreTest, WritingOnePastTheLastRecordAppends) {
    dir.Write(kRecordFile, Records("ab"));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    store.WriteRecord(Slot::Records, 3, Filled('c'));
    EXPECT_EQ(dir.Read(kRecordFile), Records("abc"));
}

TEST_F(CardStoreTest, WritingOverAPartialTailReplacesItWithOneWholeRecord) {
    dir.Write(kRecordFile, Records("a") + "zz");
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    // Record 2 starts at byte 283, where the "zz" lies, and covers it: the file ends at 566 bytes
    // with nothing left over.
    store.WriteRecord(Slot::Records, 2, Filled('b'));
    EXPECT_EQ(dir.Read(kRecordFile), Records("ab"));
}

TEST_F(CardStoreTest, TitleFileIsCreatedEmptyAndReadsAsZeros) {
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    // Opening creates the file but reading adds nothing to it, so missing titles read as code zero
    // and the file stays empty.
    const FieldTitles titles = store.ReadTitles(Slot::Titles, 1);
    store.Close(Slot::Titles);
    EXPECT_TRUE(dir.Exists(kTitleFile));
    EXPECT_EQ(dir.Read(kTitleFile), "");
    for (int i = 1; i <= kFieldCount; ++i) EXPECT_EQ(titles.Title(i), std::string(14, '\0'));
}

TEST_F(CardStoreTest, TitlesAreWrittenAsOne182ByteRecord) {
    FieldTitles titles;
    // Thirteen titles of 14 bytes make the 182; the last starts at 12 * 14 = 168.
    for (int i = 1; i <= kFieldCount; ++i) titles.SetTitle(i, "T" + std::to_string(i));
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    store.WriteTitles(Slot::Titles, 1, titles);
    store.Close(Slot::Titles);
    const std::string bytes = dir.Read(kTitleFile);
    ASSERT_EQ(bytes.size(), 182u);
    EXPECT_EQ(bytes.substr(0, 14), "T1            ");
    EXPECT_EQ(bytes.substr(168, 14), "T13           ");
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    EXPECT_EQ(store.ReadTitles(Slot::Titles, 1), titles);
}

TEST_F(CardStoreTest, RawBytesCopyAWholeFile) {
    const std::string content = Records("abc") + "tail";
    dir.Write(kRecordFile, content);
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    store.OpenRecords(Slot::Second, kWorkFile, kRecordSize);
    // Ten bytes longer than the file and filled with '?', so the check shows that the part past
    // the end is overwritten with zeros and not left as it was.
    std::string buf(content.size() + 10, '?');
    store.ReadRaw(Slot::Records, 0, buf.data(), buf.size());
    EXPECT_EQ(buf, content + std::string(10, '\0'));
    // Writes only the length of the content; with buf.size() the ten zeros would end up in the
    // copy.
    store.WriteRaw(Slot::Second, 0, buf.data(), content.size());
    store.CloseAll();
    EXPECT_EQ(dir.Read(kWorkFile), content);
}

TEST_F(CardStoreTest, SlotDiscipline) {
    store.Close(Slot::Records);  // closed already: nothing happens
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    EXPECT_TRUE(store.IsOpen(Slot::Records));
    EXPECT_EQ(RaisedCode([&] { store.OpenRecords(Slot::Records, kRecordFile, kRecordSize); }),
              code::kFileAlreadyOpen);
    EXPECT_EQ(RaisedCode([&] { store.OpenTextForWriting(Slot::Records, kCounterFile); }),
              code::kFileAlreadyOpen);
    store.Close(Slot::Records);
    store.Close(Slot::Records);
    EXPECT_FALSE(store.IsOpen(Slot::Records));
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);  // reopening after Close is fine

    // Unlike OpenRecords, which creates a missing file at once, this takes the slot but leaves the
    // directory as it was.
    store.OpenTextForWriting(Slot::Second, kCounterFile);
    EXPECT_TRUE(store.IsOpen(Slot::Second));
    EXPECT_FALSE(dir.Exists(kCounterFile));  // nothing is made until the counter is written
    EXPECT_EQ(RaisedCode([&] { store.OpenTextForReading(Slot::Second, kCounterFile); }),
              code::kFileAlreadyOpen);

    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    store.CloseAll();
    for (Slot s : {Slot::Records, Slot::Second, Slot::Titles}) EXPECT_FALSE(store.IsOpen(s));
}

// Where the exact code matters it is compared; elsewhere it is enough that it is not 0, the result
// when nothing is raised. The wrong uses are a closed slot, a number out of range, and a call that
// does not fit the way the slot was opened.
TEST_F(CardStoreTest, MisuseOfASlotIsARunErrorNotACrash) {
    EXPECT_NE(RaisedCode([&] { store.ReadRecord(Slot::Records, 1); }), 0);  // closed
    store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
    EXPECT_EQ(RaisedCode([&] { store.ReadRecord(Slot::Records, 0); }), code::kIllegalFunctionCall);
    EXPECT_EQ(RaisedCode([&] { store.WriteRecord(Slot::Records, -1, CardRecord{}); }),
              code::kIllegalFunctionCall);
    EXPECT_EQ(RaisedCode([&] { store.ReadRecord(Slot::Records, kMaxRecordNumber + 1); }),
              code::kOverflow);
    EXPECT_NE(RaisedCode([&] { store.ReadCounter(Slot::Records); }), 0);
    EXPECT_NE(RaisedCode([&] { store.ReadTitles(Slot::Records, 1); }), 0);  // 283-byte slot
    store.OpenTextForWriting(Slot::Second, kCounterFile);
    EXPECT_NE(RaisedCode([&] { store.WriteRecord(Slot::Second, 1, CardRecord{}); }), 0);
    EXPECT_NE(RaisedCode([&] { store.ReadCounter(Slot::Second); }), 0);
    // None of the refused calls may have written anything, so the record file is as empty as when
    // it was created.
    EXPECT_EQ(dir.Read(kRecordFile), "");
}

TEST_F(CardStoreTest, ADirectoryInPlaceOfACardFileIsARunError) {
    ASSERT_EQ(mkdir(dir.File(kRecordFile).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File(kCounterFile).c_str(), 0755), 0);
    EXPECT_EQ(RaisedCode([&] { store.OpenRecords(Slot::Records, kRecordFile, kRecordSize); }),
              code::kPathAccess);
    EXPECT_FALSE(store.IsOpen(Slot::Records));
    // Both calls stand in one lambda, so the error may come from the opening or from the reading.
    EXPECT_EQ(RaisedCode([&] {
                  store.OpenTextForReading(Slot::Second, kCounterFile);
                  store.ReadCounter(Slot::Second);
              }),
              code::kPathAccess);
    // The slot may or may not be open after that error; closing is right in both cases, as closing
    // a closed slot does nothing.
    store.Close(Slot::Second);
    // Stands outside RaisedCode, so opening for writing must succeed even with a directory in the
    // way; the error is due only when the counter is written, and the work file must not stay
    // behind.
    store.OpenTextForWriting(Slot::Second, kCounterFile);
    EXPECT_NE(RaisedCode([&] { store.WriteCounter(Slot::Second, 1); }), 0);
    EXPECT_FALSE(dir.Exists(std::string(kCounterFile) + ".new"));
}

TEST_F(CardStoreTest, ExistsDeleteAndRename) {
    EXPECT_FALSE(store.Exists(kWorkFile));
    dir.Write(kWorkFile, "w");
    dir.Write(kRecordFile, "old");
    EXPECT_TRUE(store.Exists(kWorkFile));

    // The target exists already: renaming replaces it, so "old" is gone and no delete is needed
    // first.
    store.Rename(kWorkFile, kRecordFile);
    EXPECT_FALSE(dir.Exists(kWorkFile));
    EXPECT_EQ(dir.Read(kRecordFile), "w");

    EXPECT_EQ(RaisedCode([&] { store.Delete(kWorkFile); }), code::kFileNotFound);
    EXPECT_EQ(RaisedCode([&] { store.Rename(kWorkFile, kRecordFile); }), code::kFileNotFound);
    store.Delete(kRecordFile);
    EXPECT_FALSE(dir.Exists(kRecordFile));
}

TEST(CardStoreCwd, WorksOnTheCurrentDirectory) {
    test::TempDir dir;
    // Keeps the starting directory open, as the way back for fchdir below. The current directory
    // is shared by the whole process, so later tests would run in the wrong place without the
    // return.
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(here, 0);
    ASSERT_EQ(fchdir(dir.fd()), 0);
    {
        // With AT_FDCWD names are resolved in whatever directory is current at the time of the
        // call, so the store does its work and ends within this block, before the change back.
        CardStore store(AT_FDCWD);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
        store.WriteRecord(Slot::Records, 1, Filled('a'));
        store.OpenTextForWriting(Slot::Second, kCounterFile);
        store.WriteCounter(Slot::Second, 1);
    }
    ASSERT_EQ(fchdir(here), 0);
    close(here);
    EXPECT_EQ(dir.Read(kRecordFile), Records("a"));
    EXPECT_EQ(dir.Read(kCounterFile), " 1 \r\n");
}

}  // namespace
}  // namespace tabulon
