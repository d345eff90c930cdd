#include "cli/arguments.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tabulon::cli {
namespace {

ParsedArguments Parse(std::vector<std::string_view> args) {
    return ParseArguments(args);
}

TEST(Arguments, CommandsAndTheirOptions) {
    EXPECT_EQ(Parse({}).arguments.command, Command::Screen);

    ParsedArguments p = Parse({"-C", "cards", "export", "--delimiter", ";", "--no-header"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.command, Command::Export);
    EXPECT_EQ(p.arguments.directory, "cards");
    EXPECT_EQ(p.arguments.delimiter, ';');
    EXPECT_FALSE(p.arguments.header);

    p = Parse(
        {"-Ccards", "import", "--replace", "--truncate", "--dry-run", "--delimiter=\\t", "-"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.directory, "cards");
    EXPECT_TRUE(p.arguments.replace && p.arguments.truncate && p.arguments.dryRun);
    EXPECT_EQ(p.arguments.delimiter, '\t');
    EXPECT_EQ(p.arguments.file, "-");

    // After "--", a file name that looks like an option is a file name.
    p = Parse({"import", "--", "--replace"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.arguments.file, "--replace");
    EXPECT_FALSE(p.arguments.replace);

    EXPECT_EQ(Parse({"check", "--help"}).arguments.command, Command::Help);
    EXPECT_EQ(Parse({"--version"}).arguments.command, Command::Version);
}

TEST(Arguments, UsageErrorsNameWhatIsWrong) {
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
    };
    for (const auto& [args, what] : cases) {
        const std::string error = Parse(args).error;
        EXPECT_NE(error.find(what), std::string::npos) << error;
        EXPECT_TRUE(error.starts_with("tabulon: ")) << error;
        EXPECT_TRUE(error.ends_with("(see tabulon --help)")) << error;
    }
}

TEST(Arguments, HelpListsEveryCommandAndOption) {
    const std::string_view usage = UsageText();
    for (const char* word :
         {"-C DIR", "export", "import", "print", "check", "--delimiter C", "--no-header",
          "--replace", "--truncate", "--dry-run", "FILE|-", "--help", "--version", "Exit status"})
        EXPECT_NE(usage.find(word), std::string_view::npos) << word;
    EXPECT_EQ(VersionText(), "tabulon 1.1");
}

}  // namespace
}  // namespace tabulon::cli
