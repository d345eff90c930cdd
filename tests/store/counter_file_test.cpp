/*
 * Checks the counter file in both directions: the exact bytes written for a number, and the number
 * or error that comes from any given content. Both helpers of the fixture go through the same slot
 * of one store, so each closes it before opening it again. Reading is more lenient than writing:
 * it takes forms that the store itself does not write.
 */
#include <gtest/gtest.h>

#include "store/card_store.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::RaisedCode;

class CounterFileTest : public ::testing::Test {
  protected:
    // The counter as the file `content` reads, or the code it raises (as a negative).
    int ReadFrom(const std::string& content) {
        dir.Write(kCounterFile, content);
        // The slot is still open from the last call, and opening an open slot raises an error. On
        // the first call this does nothing.
        store.Close(Slot::Second);
        store.OpenTextForReading(Slot::Second, kCounterFile);
        int value = 0;
        const int raised = RaisedCode([&] { value = store.ReadCounter(Slot::Second); });
        return raised ? -raised : value;
    }

    void Write(std::int16_t value) {
        store.Close(Slot::Second);
        store.OpenTextForWriting(Slot::Second, kCounterFile);
        store.WriteCounter(Slot::Second, value);
        store.Close(Slot::Second);
    }

    test::TempDir dir;
    CardStore store{dir.fd()};
};

TEST_F(CounterFileTest, IsWrittenAsOneSignedNumberLine) {
    struct Case {
        std::int16_t value;
        std::string bytes;
    };
    // A blank or a minus sign, the digits, a blank, then CR and LF: 12 becomes 20 31 32 20 0d 0a.
    const Case cases[] = {
        {12, std::string("\x20\x31\x32\x20\x0d\x0a")},
        {0, std::string("\x20\x30\x20\x0d\x0a")},
        {-5, "-5 \r\n"},
        {32767, " 32767 \r\n"},
        {-32768, "-32768 \r\n"},
    };
    for (const Case& c : cases) {
        Write(c.value);
        EXPECT_EQ(dir.Read(kCounterFile), c.bytes) << c.value;
    }
}

TEST_F(CounterFileTest, WritingReplacesTheWholeOldContent) {
    dir.Write(kCounterFile, " 12345 \r\nmore lines\r\n");
    Write(7);
    EXPECT_EQ(dir.Read(kCounterFile), " 7 \r\n");
    EXPECT_FALSE(dir.Exists(std::string(kCounterFile) + ".new"));
}

TEST_F(CounterFileTest, ReadsTheFirstNumber) {
    struct Case {
        std::string content;
        int expected;  // a negative number is the code raised
    };
    // Blanks, tabs and line ends before the number are skipped; a blank, a comma, a line end or
    // the end of the file closes it. Nothing but blanks is input past the end, while other text,
    // or letters straight after digits, is a type mismatch. The range is that of 16 bits: -32768
    // reads, 32768 overflows.
    const Case cases[] = {
        {" 12 \r\n", 12},
        {"  7\r\nsecond line\r\n 99 \r\n", 7},
        {"  7\r\nxyz", 7},
        {"\r\n\r\n \t 3 \r\n", 3},
        {"42", 42},  // ends at the end of the file
        {"5,6\r\n", 5},
        {"8\r", 8},
        {"-12 \r\n", -12},
        {"+4\r\n", 4},
        {" 32767 \r\n", 32767},
        {"-32768 \r\n", -32768},
        {"00012\r\n", 12},
        {"", -code::kInputPastEnd},
        {"   \r\n\r\n", -code::kInputPastEnd},
        {"\r", -code::kInputPastEnd},
        {" 40000 \r\n", -code::kOverflow},
        {" -40000 \r\n", -code::kOverflow},
        {" 32768 \r\n", -code::kOverflow},
        {"99999999999999999999999\r\n", -code::kOverflow},
        {"xyz\r\n", -code::kTypeMismatch},
        {"12abc\r\n", -code::kTypeMismatch},
        {"-\r\n", -code::kTypeMismatch},
        {", 5\r\n", -code::kTypeMismatch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFrom(c.content), c.expected) << '"' << c.content << '"';
}

TEST_F(CounterFileTest, NumberFarIntoALongFileIsFound) {
    // 5000 + 2 + 3000 = 8002 bytes come before the digits, all to be skipped.
    EXPECT_EQ(ReadFrom(std::string(5000, ' ') + "\r\n" + std::string(3000, '\n') + "17 "), 17);
}

TEST_F(CounterFileTest, MissingFileCannotBeOpenedForReading) {
    EXPECT_EQ(RaisedCode([&] { store.OpenTextForReading(Slot::Second, kCounterFile); }),
              code::kFileNotFound);
    // A failed open must leave the slot free and, unlike OpenRecords, create no file.
    EXPECT_FALSE(store.IsOpen(Slot::Second));
    EXPECT_FALSE(dir.Exists(kCounterFile));
}

TEST_F(CounterFileTest, WrittenCounterReadsBack) {
    for (std::int16_t v : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-32768}}) {
        Write(v);
        EXPECT_EQ(ReadFrom(dir.Read(kCounterFile)), v);
    }
}

}  // namespace
}  // namespace tabulon
