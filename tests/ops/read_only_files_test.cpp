// Card files the user may only read (read-only media, files of mode 0444):
// the menu items that only read work on them; the others are refused with
// the general message when they come to write, and change nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/error_trap.hpp"
#include "fault_program.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

struct Item {
    const char* name;
    const char* keys;  // from the main menu back to it
    bool onlyReads;
};

const Item kItems[] = {
    {"FIND", "<enter>first 2<enter>n", true},
    {"BROWSE and the record view", "<down><down><enter><down><enter><esc><esc>", true},
    {"PRINT", "<down><down><down><down><enter><enter>", true},
    {"ADD", "<down><enter>Smith<enter>Anna<c-f10>n", false},
    {"Record edit", "<down><down><enter><enter>e<end>X<c-f10>", false},
    {"SORT", "<down><down><down><enter>", false},
    {"SETUP", "<down><down><down><down><down><enter>T<c-f10>", false},
};

// Cards out of name order, so that SORT would have to write.
const std::string kCards = Card({"FIRST 1", "NAME B"}) + Card({"FIRST 2", "NAME A"});

void Good(const TempDir& d) {
    d.Write("zapis.dat", kCards);
    d.Write("data.idx", " 2 \r\n");
    d.Write("setdata.dat", NumberedTitles());
}

bool Unchanged(const TempDir& d) {
    return d.Read("zapis.dat") == kCards && d.Read("data.idx") == " 2 \r\n" &&
           d.Read("setdata.dat") == NumberedTitles() && !d.Exists("temp.dat") &&
           !d.Exists("data.idx.new");
}

// "" when the item did what it should on read-only files; what went wrong otherwise.
std::string Check(const Item& item, const FaultyProgram& p, const TempDir& cards) {
    const std::string where = std::string(item.name) + ": ";
    if (!p.MenuShown()) return where + "no main menu";
    if (!Unchanged(cards)) return where + "the card files changed";
    const std::string message = p.ProblemMessage();
    if (!item.onlyReads) return message == kGeneralMessage ? "" : where + "box \"" + message + "\"";
    if (!message.empty()) return where + "box \"" + message + "\"";
    return "";
}

TEST(ReadOnlyFiles, ReadingItemsWorkAndWritingItemsAreRefused) {
    for (const int err : {EROFS, EACCES}) {
        for (const Item& item : kItems) {
            FaultyProgram p;
            Good(p.dir);
            p.fs.ReadOnly(err);
            p.Run(item.keys);
            EXPECT_EQ(Check(item, p, p.dir), "") << "errno " << err;
        }
    }
}

TEST(ReadOnlyFiles, WhatTheReadingItemsShow) {
    FaultyProgram find;
    Good(find.dir);
    find.fs.ReadOnly(EROFS);
    find.Run("<enter>first 2<enter>");  // the script ends at the match
    EXPECT_EQ(find.backend.frames().back().Text(8, 9, 22), "TITLE 2       NAME A  ");

    FaultyProgram print;
    Good(print.dir);
    print.fs.ReadOnly(EROFS);
    print.Run("<down><down><down><down><enter><enter>");
    const std::string printed = print.dir.Read("printer.out");
    EXPECT_NE(printed.find("NAME B"), std::string::npos);
    EXPECT_NE(printed.find("NAME A"), std::string::npos);
}

// The same with the real permissions, as a user who may only read them.
TEST(ReadOnlyFiles, RealPermissions) {
    const int result = InChild([] {
        if (!BecomeNobody()) return kSkipped;
        for (const Item& item : kItems) {
            TempDir cards;
            Good(cards);
            for (const char* name : {"zapis.dat", "data.idx", "setdata.dat"})
                chmod(cards.File(name).c_str(), 0444);
            chmod(cards.path().c_str(), 0555);
            FaultyProgram p(cards.fd());  // prints to a directory of its own
            p.Run(item.keys);
            const std::string problem = Check(item, p, cards);
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                return 1;
            }
        }
        return 0;
    });
    ASSERT_NE(result, kSkipped) << "cannot drop root";
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tabulon::test
