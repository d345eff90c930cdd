// Every card replaced at once, as import --replace and a removal of cards
// do it: a crash at any call leaves the old cards or the new ones with a
// counter never ahead of them, and a failed step is noted with its file and
// puts back what was replaced.

#include "store/replace_all.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "store/card_store.hpp"
#include "store/counter_text.hpp"
#include "support/faulty_file_system.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::FsCall;
using test::RaisedCode;

std::string Cards(int n, char tag) {
    return std::string(static_cast<std::size_t>(n) * kRecordSize, tag);
}

struct Change {
    const char* what;
    int before, after;  // cards, each with the counter equal to them
};

const Change kChanges[] = {{"to fewer cards", 6, 3}, {"to more cards", 2, 5}, {"to none", 3, 0}};

// Replaces the cards; the code raised, 0 when it went through.
int Replace(const test::TempDir& d, FileSystem& fs, const Change& c) {
    CardFileContents old{Cards(c.before, 'o'), CounterLine(static_cast<std::int16_t>(c.before)),
                         std::nullopt};
    CardStore store(d.fd(), fs);
    FileReplacer replacer(store);
    return RaisedCode([&] {
        ReplaceCardFiles(replacer, old,
                         {Cards(c.after, 'n'), std::nullopt, static_cast<std::int16_t>(c.after)});
    });
}

void Prepare(const test::TempDir& d, const Change& c) {
    d.Write(kRecordFile, Cards(c.before, 'o'));
    d.Write(kCounterFile, CounterLine(static_cast<std::int16_t>(c.before)));
}

TEST(ReplaceAll, ACrashAtAnyCallLeavesACounterAtOrBehindTheCards) {
    for (const Change& c : kChanges) {
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 200) << c.what;
            test::TempDir d;
            Prepare(d, c);
            test::FaultyFileSystem fs;
            fs.CrashAt(k);
            Replace(d, fs, c);
            SCOPED_TRACE(std::string(c.what) + ", crash at call " + std::to_string(k));
            const std::string records = d.Read(kRecordFile);
            ASSERT_TRUE(records == Cards(c.before, 'o') || records == Cards(c.after, 'n'));
            const int counter = ParseCounter(d.Read(kCounterFile));
            EXPECT_LE(counter, static_cast<int>(records.size() / kRecordSize));
            if (!fs.crashed()) {
                EXPECT_EQ(records, Cards(c.after, 'n'));
                EXPECT_EQ(counter, c.after);
                break;
            }
        }
    }
}

// The counter goes first, as the old one is ahead of the fewer new cards;
// the record file's rename then fails, and the counter is put back.
TEST(ReplaceAll, AFailedRenameIsNotedAndPutBack) {
    const Change& c = kChanges[0];
    test::TempDir d;
    Prepare(d, c);
    test::FaultyFileSystem fs;
    fs.FailOn(FsCall::Rename, kRecordFile, EIO);
    {
        CardFileContents old{Cards(c.before, 'o'), CounterLine(6), std::nullopt};
        CardStore store(d.fd(), fs);
        FileReplacer replacer(store);
        const auto e = test::Raised([&] {
            ReplaceCardFiles(replacer, old, {Cards(c.after, 'n'), std::nullopt, 3});
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code(), code::kPathAccess);
        EXPECT_EQ(std::string(e->what()),
                  "replacing zapis.dat: Input/output error (the card files are unchanged)");
    }  // the replacer removes its work files as it goes
    EXPECT_EQ(d.Read(kRecordFile), Cards(c.before, 'o'));
    EXPECT_EQ(d.Read(kCounterFile), CounterLine(6));
    EXPECT_FALSE(d.Exists(WorkFileFor(kRecordFile)));
    EXPECT_FALSE(d.Exists(WorkFileFor(kCounterFile)));
}

}  // namespace
}  // namespace tabulon
