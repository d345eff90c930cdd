/*
 * Checks how a command line becomes a task, a command and its settings, or else an error text.
 * Parse hands a list of words to ParseArguments; tests of good input look at `error` first and
 * then at `arguments`, and a table of bad input looks at `error` alone. Card numbers are also
 * checked on their own, from a text to a range and from ranges to a sorted list. The last tests
 * hold the help text and the parser against the tables of commands and options, so that a new
 * entry cannot reach one and miss the other.
 */
#include "cli/arguments.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/version.hpp"
#include "cli/commands.hpp"
#include "cli/options.hpp"

namespace tabulon::cli {
namespace {

// The words come without the program's name, so an empty list is a plain start. The vector is gone
// when this returns, but the tests pass literals or names from the command table, which live on,
// so a result that points into them stays good.
ParsedArguments Parse(std::vector<std::string_view> args) {
    return ParseArguments(args);
}

TEST(Arguments, CommandsAndTheirOptions) {
    EXPECT_EQ(Parse({}).arguments.task, Task::Screen);

    // -C belongs before the command; after it, it is an unknown option, as a case further down
    // shows. `p` is assigned whole for each new command line, so no setting carries over from the
    // one before.
    ParsedArguments p = Parse({"-C", "cards", "export", "--delimiter", ";", "--no-header"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.task, Task::Command);
    // Compared by address: the parser has to hand back the table's own command, not a copy of it.
    EXPECT_EQ(p.arguments.command, &kExportCommand);
    EXPECT_EQ(p.arguments.directory, "cards");
    EXPECT_EQ(p.arguments.transfer.delimiter, ';');
    EXPECT_FALSE(p.arguments.transfer.header);

    // Here the short option and its value are one word. The delimiter is given as two characters,
    // a backslash and a t, which the parser turns into one tab. The lone "-" counts as the FILE
    // and not as an option.
    p = Parse(
        {"-Ccards", "import", "--replace", "--truncate", "--dry-run", "--delimiter=\\t", "-"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.directory, "cards");
    EXPECT_TRUE(p.arguments.transfer.replace && p.arguments.transfer.truncate &&
                p.arguments.transfer.dryRun);
    EXPECT_EQ(p.arguments.transfer.delimiter, '\t');
    EXPECT_EQ(p.arguments.file, "-");

    // After "--", a file name that looks like an option is a file name.
    p = Parse({"import", "--", "--replace"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.file, "--replace");
    EXPECT_FALSE(p.arguments.transfer.replace);

    // A value may follow as its own word or after "=". The list of columns is kept as typed, its
    // empty entry included, so the parser does not judge what the columns are.
    p = Parse({"import", "--columns", "First Name,,3", "--titles-from-header", "--encoding=CP850",
               "--join-lines", "book.csv"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.transfer.columns, "First Name,,3");
    EXPECT_TRUE(p.arguments.transfer.titlesFromHeader && p.arguments.transfer.joinLines);
    EXPECT_EQ(p.arguments.transfer.encoding, "CP850");
    p = Parse({"export", "--columns="});  // an empty list is the command's to refuse
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.transfer.columns, "");
    // Not given and given as empty are two states: no value here, an empty text just above.
    EXPECT_FALSE(Parse({"export"}).arguments.transfer.columns);

    // find's TEXT may be empty or look like an option after "--".
    p = Parse({"find", "--numbers", "--format=csv", "Smith"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.command, &kFindCommand);
    EXPECT_EQ(p.arguments.text, "Smith");
    EXPECT_TRUE(p.arguments.transfer.numbers);
    EXPECT_EQ(p.arguments.transfer.format, FileFormat::Csv);
    EXPECT_EQ(Parse({"find", "--format", "mutt", "x"}).arguments.transfer.format, FileFormat::Mutt);
    EXPECT_EQ(Parse({"find", ""}).error, "");
    EXPECT_EQ(Parse({"find", "--", "--numbers"}).arguments.text, "--numbers");
    EXPECT_EQ(Parse({"find", "-"}).arguments.text, "-");

    // An option may stand between the numbers. Leading zeros do not make a number octal: 0012 is
    // card 12, not 10. The ranges stay as typed here; sorting and merging is the work of
    // NumbersOf.
    p = Parse({"delete", "3", "--dry-run", "7-9", "0012"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.arguments.transfer.dryRun);
    EXPECT_EQ(p.arguments.cards, (std::vector<CardRange>{{3, 3}, {7, 9}, {12, 12}}));

    // A request for help wins even when a command was named before it.
    EXPECT_EQ(Parse({"check", "--help"}).arguments.task, Task::Help);
    EXPECT_EQ(Parse({"--version"}).arguments.task, Task::Version);
}

TEST(Arguments, UsageErrorsNameWhatIsWrong) {
    // Each case holds a part of the message that names the mistake. --delimiterx must not pass as
    // --delimiter with the value x; 32768 is one past the highest card number; 1-99999999999 does
    // not fit in 32 bits and must still be refused, not wrapped into range; and "--" turns -7 from
    // an option into a bad card number.
    const std::pair<std::vector<std::string_view>, std::string> cases[] = {
        {{"frob"}, "unknown command 'frob'"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"-C"}, "-C needs a directory"},
        {{"-C", ""}, "-C needs a directory"},
        {{"export", "--delimiter"}, "--delimiter needs one character"},
        {{"export", "--delimiter", ",,"}, "not ',,'"},
        {{"export", "--delimiter", "\""}, "other than a quote"},
        {{"export", "--delimiterx"}, "unknown option '--delimiterx'"},
        {{"export", "--replace"}, "unknown option '--replace'"},
        {{"check", "--no-header"}, "unknown option '--no-header'"},
        {{"export", "file.csv"}, "unexpected argument 'file.csv'"},
        {{"import"}, "import needs a FILE"},
        {{"import", "a.csv", "b.csv"}, "unexpected argument 'b.csv'"},
        {{"export", "-C", "dir"}, "unknown option '-C'"},
        {{"import", "--columns"}, "--columns needs a list of columns"},
        {{"check", "--columns", "1"}, "unknown option '--columns'"},
        {{"check", "--encoding", "CP850"}, "unknown option '--encoding'"},
        {{"import", "--encoding", "nonsense", "-"},
         "--encoding: the character set 'nonsense' is not known here; iconv -l lists those that "
         "are"},
        {{"export", "--transliterate"}, "--transliterate goes with --encoding"},
        {{"import", "--quote-all", "-"}, "unknown option '--quote-all'"},
        {{"export", "--join-lines"}, "unknown option '--join-lines'"},
        {{"import", "--encoding=", "-"}, "--encoding needs the name of a character set"},
        {{"import", "--titles-from-header", "-"}, "--titles-from-header goes with --columns"},
        {{"import", "--columns", "1", "--titles-from-header", "--no-header", "-"},
         "--titles-from-header needs the header row, not --no-header"},
        {{"find"}, "find needs a TEXT to look for"},
        {{"find", "a", "b"}, "unexpected argument 'b'"},
        {{"find", "--format", "xml", "a"}, "--format needs csv, vcard or mutt, not 'xml'"},
        {{"find", "--format", "mutt", "--numbers", "a"}, "--numbers is for CSV"},
        {{"export", "--format", "mutt", "--delimiter", ";"}, "--delimiter is for CSV"},
        {{"export", "--format", "mutt", "--no-header"}, "--no-header is for CSV"},
        {{"find", "--format", "mutt", "--columns", "1", "a"}, "--columns is for CSV"},
        {{"import", "--format", "mutt", "-"}, "--format mutt is written by export and find"},
        {{"find", "--format", "vcard", "--numbers", "a"}, "--numbers is for CSV"},
        {{"find", "--replace", "a"}, "unknown option '--replace'"},
        {{"delete"}, "delete needs the numbers of the cards, such as 3 or 7-9"},
        {{"delete", "--dry-run"}, "delete needs the numbers of the cards"},
        {{"delete", "x"}, "'x' is not a card number or range, such as 3 or 7-9"},
        {{"delete", "3", "0"}, "'0' is not a card number"},
        {{"delete", "9-7"}, "'9-7' is not a card number"},
        {{"delete", "7-"}, "'7-' is not a card number"},
        {{"delete", "--", "-7"}, "'-7' is not a card number"},
        {{"delete", "32768"}, "'32768' is not a card number"},
        {{"delete", "1-99999999999"}, "'1-99999999999' is not a card number"},
        {{"delete", "3", "--numbers"}, "unknown option '--numbers'"},
    };
    for (const auto& [args, what] : cases) {
        const std::string error = Parse(args).error;
        EXPECT_NE(error.find(what), std::string::npos) << error;
        // Whatever the mistake, the message ends by pointing to the help.
        EXPECT_TRUE(error.ends_with("(see tabulon --help)")) << error;
    }
}

TEST(CardNumbers, EachNumberOnceInOrder) {
    // A single number is a range whose ends are equal, and 32767 is the highest taken. In the list
    // below, 0 is refused even as the start of a range, and so are a sign and a leading blank,
    // which the C library's number functions would accept.
    EXPECT_EQ(ParseCardRange("32767"), (CardRange{32767, 32767}));
    EXPECT_EQ(ParseCardRange("5-5"), (CardRange{5, 5}));
    for (const char* bad : {"", "-", "3-", "-3", "a", "3a", "3-4-5", "0-2", "+3", " 3"})
        EXPECT_FALSE(ParseCardRange(bad)) << bad;
    // Ranges that overlap or repeat are merged: 7-9 and 8-10 share 8 and 9, which come out once,
    // and 3, typed twice, comes out once and ahead of 7.
    EXPECT_EQ(NumbersOf({{7, 9}, {3, 3}, {8, 10}, {3, 3}}), (std::vector<int>{3, 7, 8, 9, 10}));
    EXPECT_EQ(NumbersOf({{1, 32767}}).size(), 32767u);
}

TEST(Arguments, HelpListsEveryCommandAndOption) {
    // These words are written out by hand, so an option that vanished from the tables and the help
    // together is still missed here. The next test takes its words from the tables and would not
    // notice.
    const std::string_view usage = UsageText();
    for (const char* word : {"-C DIR",
                             "export",
                             "import",
                             "find",
                             "delete",
                             "print",
                             "check",
                             "TEXT",
                             "N...",
                             "--numbers",
                             "--format csv|vcard|mutt",
                             "--delimiter C",
                             "--no-header",
                             "--replace",
                             "--truncate",
                             "--dry-run",
                             "FILE|-",
                             "--help",
                             "--version",
                             "Exit status",
                             "--columns LIST",
                             "--titles-from-header",
                             "--encoding NAME",
                             "--join-lines"})
        EXPECT_NE(usage.find(word), std::string_view::npos) << word;
    EXPECT_EQ(VersionText(), "tabulon " + std::string(ProgramVersion()));
}

// Every command and option of the tables reaches --help and the parser.
TEST(Arguments, TheTablesReachHelpAndTheParser) {
    const std::string_view usage = UsageText();
    for (const Command* c : Commands()) {
        EXPECT_NE(usage.find("tabulon [-C DIR] " + std::string(c->name)), std::string_view::npos)
            << c->name;
        EXPECT_NE(c->run, nullptr) << c->name;
        // A command that needs an operand gets one that the parser accepts: "-" for a file, and
        // "7", which is a card number and a text to find alike. A new kind of operand has to
        // accept "7" too or be given its own word here.
        std::vector<std::string_view> args{c->name};
        if (c->operands != Operands::None)
            args.push_back(c->operands == Operands::File ? "-" : "7");
        const ParsedArguments p = Parse(args);
        EXPECT_EQ(p.error, "") << c->name;
        EXPECT_EQ(p.arguments.command, c);
    }
    for (const Option* o : Options()) {
        // The line break and two blanks tie the name to the start of a line, so a mention inside a
        // sentence of the help does not count.
        std::string line = "\n  " + std::string(o->name);
        if (!o->value.empty()) line += " " + std::string(o->value);
        EXPECT_NE(usage.find(line), std::string_view::npos) << o->name;
        // An option with a value must fill `needs` too, and a plain switch leaves both empty.
        EXPECT_EQ(o->value.empty(), o->needs.empty()) << o->name;
    }
    // The help's columns stay where a reader expects them.
    EXPECT_NE(usage.find("\n  --delimiter C   the character between CSV columns"),
              std::string_view::npos)
        << usage;
    EXPECT_NE(usage.find("\n  tabulon [-C DIR] check            the card files' health"),
              std::string_view::npos)
        << usage;
}

}  // namespace
}  // namespace tabulon::cli
