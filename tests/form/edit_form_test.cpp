#include "form/edit_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless_backend.hpp"

namespace tabulon {
namespace {

using namespace std::string_literals;

const FormColours kColours{};

// Two fields on a light grey form: one holding a code 0, one whose starting
// text is longer than the field.
class EditFormOnConsole : public testing::Test {
  protected:
    EditFormOnConsole() {
        console.SetColours(kColours.textFg, kColours.textBg);
        console.ClearTextArea();
    }

    // Runs EditForm until it returns (true) or the script runs out (false).
    bool Edit(std::string_view script) {
        backend.Type(script);
        try {
            EditForm(console, kColours, fields);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }

    const Screen& screen() const { return console.screen(); }

    HeadlessBackend backend;
    Console console{backend};
    std::vector<FormField> fields{{3, 20, 5, "ab\0"s}, {4, 20, 3, "toolong"}};
};

TEST_F(EditFormOnConsole, DrawsFieldsAndWaitsWithCursorOfTheMode) {
    ASSERT_FALSE(Edit("<ins>"));

    const Screen& first = backend.frames().front();
    EXPECT_EQ(first.cursor(), (Cursor{3, 20, true, 6, 7}));
    const Screen& shown = backend.frames().back();
    EXPECT_EQ(shown.cursor(), (Cursor{3, 20, true, 4, 7}));

    EXPECT_EQ(shown.Text(3, 20, 5), "ab\0  "s);
    EXPECT_EQ(shown.Text(4, 20, 3), "too");
    EXPECT_EQ(shown.Text(4, 23, 4), "    ");  // the cut part is never drawn
    for (int column = 20; column < 25; ++column) {
        EXPECT_EQ(shown.at(3, column).attr, AttributeFor(7, 1)) << column;
    }
    for (int column : {19, 25}) {
        EXPECT_EQ(shown.at(3, column).attr, AttributeFor(0, 7)) << column;
    }
    EXPECT_EQ(backend.sounds(), "");
}

TEST_F(EditFormOnConsole, EditsRedrawAndFinishNormalises) {
    ASSERT_TRUE(Edit("Q<ins><right>Z<esc><down><right><del><enter>"));

    EXPECT_EQ(fields[0].text, "QbZ");  // the code 0 became a blank, then trailing blanks went
    EXPECT_EQ(fields[1].text, "to");
    EXPECT_EQ(fields[0].row, 3);
    EXPECT_EQ(fields[1].length, 3);
    EXPECT_EQ(backend.sounds(), "B");

    // The fields stay as last drawn; the code 0 pushed right by the insert is still there.
    EXPECT_EQ(screen().Text(3, 20, 5), "QbZ\0 "s);
    EXPECT_EQ(screen().Text(4, 20, 3), "to ");
    EXPECT_EQ(screen().at(4, 22).attr, AttributeFor(7, 1));
    EXPECT_FALSE(screen().cursor().visible);
    EXPECT_EQ(screen().foreground(), 0);
    EXPECT_EQ(screen().background(), 7);
    for (const Screen& frame : backend.frames()) EXPECT_TRUE(frame.cursor().visible);
}

TEST_F(EditFormOnConsole, EveryCallStartsInOverwriteMode) {
    ASSERT_TRUE(Edit("<ins><c-f10>"));
    ASSERT_FALSE(Edit("X"));
    EXPECT_EQ(backend.frames().back().cursor().start, 6);
    EXPECT_EQ(screen().Text(3, 20, 3), "Xb ");  // overwrote the a, did not insert
}

TEST_F(EditFormOnConsole, FieldLeftBlankComesBackEmpty) {
    fields = {{3, 20, 4, "   "}, {4, 20, 6, "  ab"}};
    ASSERT_TRUE(Edit("<c-f10>"));
    EXPECT_EQ(fields[0].text, "");
    EXPECT_EQ(fields[1].text, "  ab");
}

}  // namespace
}  // namespace tabulon
