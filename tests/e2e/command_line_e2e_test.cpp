// The command line through the real binary: each command, each exit
// status, and what it leaves in the card directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "base/version.hpp"
#include "e2e/command_run.hpp"
#include "e2e/program_test.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// Runs the built program as a child process with command-line arguments and compares exit status,
// standard output, standard error and the bytes left on disk. Card builds the raw bytes of an
// expected record, Snapshot captures a directory so that two moments can be compared, and
// ExpectOneMessage checks the form of an error. A typical test writes card files into a fresh
// temporary directory, runs a command there, then reads the files back. The tests on the fixture
// first start the full-screen program and wait for its menu, so that the command meets a directory
// already in use. The last test kills imports part way and checks which set of cards survives.
std::string Card(const std::string& first, const std::string& second = "") {
    CardRecord card;
    // Fields 3 to 13 are set to an empty text as well, so the expected bytes do not depend on what
    // a new CardRecord holds.
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, k == 1 ? first : k == 2 ? second : "");
    // The length is passed outright, so a record is 283 bytes whatever codes it contains. Tests
    // can then join records with + or cut one short with substr.
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

// Every file of a directory with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const TempDir& d) {
    // A map is ordered by file name, so two snapshots compare equal however the directory happens
    // to be listed. Comparing them shows added, removed and changed files, and also a file
    // rewritten with the same bytes, through its new time.
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const auto& e : std::filesystem::directory_iterator(d.path())) {
        struct stat st {};
        stat(e.path().c_str(), &st);
        // Seconds and nanoseconds are folded into one number: 2 s and 5 ns become 2000000005. With
        // whole seconds alone, a rewrite soon after the first snapshot would go unseen.
        files[e.path().filename()] = {d.Read(e.path().filename()),
                                      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
}

// Holds an error to one line: it begins with the program's name, has a single newline and contains
// the given part. Counting newlines makes a test fail on a second warning too, even when the
// expected text is there.
void ExpectOneMessage(const CommandRun& run, const std::string& part) {
    EXPECT_TRUE(run.err.starts_with("tabulon: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
}

TEST(CommandLineE2E, HelpAndVersion) {
    CommandRun run = RunTabulon({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: tabulon [-C DIR] [COMMAND ...]\n"));
    EXPECT_EQ(run.err, "");
    run = RunTabulon({"--version"});
    EXPECT_EQ(run.status, 0);
    // The expected number comes from ProgramVersion, so a new version needs no change here.
    EXPECT_EQ(run.out, "tabulon " + std::string(ProgramVersion()) + "\n");
}

TEST(CommandLineE2E, UsageErrorsTouchNothing) {
    TempDir d;
    d.Write("a-file", "x");
    // Status 2 stands for a command line that cannot be carried out as given, which includes a -C
    // directory that is missing or is a plain file. The last case names no command, so it shows
    // that the full-screen program's start makes the same check.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-C", d.path(), "frob"}, "unknown command 'frob'"},
        {{"-C", d.path(), "import"}, "import needs a FILE"},
        {{"-C", d.path(), "export", "--delimiter"}, "--delimiter needs one character"},
        {{"-C", d.File("missing"), "check"}, "missing: No such file or directory"},
        {{"-C", d.File("a-file"), "export"}, "a-file: Not a directory"},
        {{"-C", d.File("missing")}, "missing: No such file or directory"},
    };
    for (const auto& [args, what] : cases) {
        const CommandRun run = RunTabulon(args);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "");
        ExpectOneMessage(run, what);
        EXPECT_NE(run.err.find("(see tabulon --help)"), std::string::npos);
    }
    // The one file left is a-file, so no refused command created anything, neither a card file nor
    // the missing directory.
    EXPECT_EQ(Snapshot(d).size(), 1u);
}

// Cards that hold every code from 1 to 255, and titles likewise, go out and
// come back byte for byte into an empty directory.
TEST(CommandLineE2E, ExportThenImportGivesBackEveryByte) {
    TempDir from, to;
    std::string records;
    // Byte i of card c is 1 + (c * 283 + i) % 255, which runs from 1 to 255 and never gives 0, a
    // code import refuses. As 283 is 28 more than 255, card 0 starts at code 1 and card 1 at code
    // 29, so the same code falls in different places of the record, at the edges of fields too.
    for (int c = 0; c < 4; ++c) {
        CardRecord card;
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (c * kRecordSize + i) % 255);
        records.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    FieldTitles titles;
    // The 182 title bytes run from 255 down to 74, which covers the codes above 127 and the
    // letters. Titles 4 and 9 are then emptied.
    for (int i = 0; i < kTitlesSize; ++i) titles.bytes[i] = static_cast<std::uint8_t>(255 - i);
    for (int k : {4, 9}) titles.SetTitle(k, "");  // empty titles round-trip too
    const std::string titleBytes(reinterpret_cast<const char*>(titles.bytes.data()), kTitlesSize);
    from.Write("zapis.dat", records);
    from.Write("setdata.dat", titleBytes);
    from.Write("data.idx", " 4 \r\n");
    const auto before = Snapshot(from);

    const CommandRun out = RunTabulon({"-C", from.path(), "export"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(Snapshot(from), before);  // not a byte written, not a file touched

    // The bytes export wrote are handed over unchanged as standard input, so the two commands must
    // agree on quoting, line ends and character set with no option given. The empty directory has
    // to gain the titles and the counter as well as the cards.
    const CommandRun in = RunTabulon({"-C", to.path(), "import", "-"}, {.input = out.out});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out + in.err, "");  // quiet success
    EXPECT_EQ(to.Read("zapis.dat"), records);
    EXPECT_EQ(to.Read("setdata.dat"), titleBytes);
    EXPECT_EQ(to.Read("data.idx"), " 4 \r\n");
}

TEST(CommandLineE2E, ExportOptionsAndAPartialCard) {
    TempDir d;
    // The last card half there: it counts, as FIND and PRINT count it.
    d.Write("zapis.dat", Card("Ann", "Lee;Smith") + Card("Bob").substr(0, 150));
    // The second field contains the chosen delimiter and so must come out in quotes. Thirteen
    // fields need twelve delimiters: one before the quoted field and eleven after it. Bob's 150
    // bytes are more than half of a 283-byte record, and his missing fields come out empty.
    CommandRun run = RunTabulon({"-C", d.path(), "export", "--delimiter", ";", "--no-header"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Ann;\"Lee;Smith\";;;;;;;;;;;\r\nBob;;;;;;;;;;;;\r\n");

    d.Write("zapis.dat", Card("Ann") + Card("Bob").substr(0, 141));  // too short to count
    // There is no setdata.dat here, so the header falls back on the names Field 1 to Field 13.
    // Bob's 141 bytes are just under half a record, and his row is left out.
    run = RunTabulon({"-C", d.path(), "export"});
    EXPECT_EQ(run.out,
              "Field 1,Field 2,Field 3,Field 4,Field 5,Field 6,Field 7,Field 8,Field 9,"
              "Field 10,Field 11,Field 12,Field 13\r\nAnn,,,,,,,,,,,,\r\n");
}

TEST(CommandLineE2E, ExportToAReaderThatHasGoneOrAFullDisk) {
    TempDir d;
    std::string many;
    for (int i = 0; i < 2000; ++i) many += Card("card " + std::to_string(i));
    d.Write("zapis.dat", many);

    // The read end is closed before the program starts, so its first write already finds no reader
    // and the result does not hang on timing. Status 141 is 128 + 13, the shell's way of showing
    // an end by SIGPIPE.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // as under "| head -1" once head has its line
    CommandRun run = RunTabulon({"-C", d.path(), "export"}, {.stdoutFd = fds[1]});
    close(fds[1]);
    EXPECT_EQ(run.status, 141);  // quietly, as the standard tools end
    EXPECT_EQ(run.err, "");

    // On Linux every write to /dev/full fails with "No space left on device", so a full disk can
    // be tested without filling one. Unlike the closed pipe, this must be reported.
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    run = RunTabulon({"-C", d.path(), "export"}, {.stdoutFd = full});
    close(full);
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "standard output: No space left on device");
}

// Exports while imports in turn put two other sets of cards and titles in
// place: each export is one set whole, never one's titles over the other's
// cards.
TEST(CommandLineE2E, ExportBesideReplacingImportsIsOneSetWhole) {
    // The two CSV files are kept in a directory of their own, apart from the card files being
    // replaced.
    TempDir d, input;
    std::string expected[2];
    for (int set = 0; set < 2; ++set) {
        // Titles and cards of a set share a letter, and the sets differ in length, 100 cards
        // against 150. A mixture of the two therefore matches neither expected text. The CSV is
        // written just as export writes it, with thirteen titles and CR LF, so one string serves
        // as both input and expected output.
        const std::string tag = set == 0 ? "a" : "b";
        std::string csv;
        for (int k = 1; k <= kFieldCount; ++k) csv += (k > 1 ? "," : "") + tag + std::to_string(k);
        csv += "\r\n";
        for (int i = 0; i < 100 + 50 * set; ++i)
            csv += tag + std::to_string(i) + ",,,,,,,,,,,,\r\n";
        input.Write(tag, csv);
        expected[set] = csv;
    }
    const std::vector<std::string> import = {"-C",
                                             d.path(),
                                             "import",
                                             "--replace",
                                             "--titles-from-header",
                                             "--columns",
                                             "1,2,3,4,5,6,7,8,9,10,11,12,13",
                                             "-"};
    // Set a is put in place first, so that the earliest export already finds a whole set.
    ASSERT_EQ(RunTabulon(import, {.input = expected[0]}).status, 0);
    int exports = 0;
    for (int run = 1; run <= 40; ++run) {
        // Odd runs import b and even runs a. Since a is there at the start, each import changes
        // the set, and an export overlapping it could catch a half-made change.
        const pid_t pid = StartTabulon(import, input.File(run % 2 == 0 ? "a" : "b"));
        int raw = 0;
        // waitpid with WNOHANG gives 0 while the import still runs, so exports repeat until it
        // ends. Testing at the bottom of the loop guarantees one export per import however quick
        // the import is. The call that ends the loop also collects the child and fills raw for the
        // check below.
        do {
            const CommandRun out = RunTabulon({"-C", d.path(), "export"});
            ++exports;
            ASSERT_EQ(out.status, 0) << out.err;
            ASSERT_TRUE(out.out == expected[0] || out.out == expected[1])
                << "export " << exports << ": " << out.out.substr(0, 200);
        } while (waitpid(pid, &raw, WNOHANG) == 0);
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    }
}

TEST(CommandLineE2E, ImportRefusalsNameTheLineAndColumn) {
    TempDir d;
    d.Write("zapis.dat", Card("old"));
    d.Write("data.idx", " 1 \r\n");
    d.Write("bad.csv", "Name,Town\r\nAnn,Leeds\r\nBob,\"Hull\r\n");
    d.Write("long.csv", "Name\r\n" + std::string(26, 'x') + "\r\n");
    // The length of 10 is needed: built from the bare literal, the string would stop at the zero
    // byte after the header.
    d.Write("nul.csv", std::string("Name\r\n\0x\r\n", 10));
    d.Write("escape.csv", "Name\r\n\x1B]0;title\x07\r\n");
    d.Write("latin.csv", "Name\r\nJos\xE9\r\n");
    const auto before = Snapshot(d);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"import", "bad.csv"}, "bad.csv: line 3, column 2: a quote opened here is never closed"},
        {{"import", "long.csv"},
         "long.csv: line 2, column 1: 26 characters, more than the "
         "field's 25 (--truncate cuts them)"},
        {{"import", "nothing.csv"}, "nothing.csv: No such file or directory"},
        // Characters a terminal would act on are named, never sent.
        {{"import", "nul.csv"},
         "nul.csv: line 2, column 1: U+0000 (character 1) has no code page 437 form (if the "
         "input is UTF-16, --encoding UTF-16LE or UTF-16BE reads it)"},
        {{"import", "escape.csv"},
         "escape.csv: line 2, column 1: U+001B (escape) (character 1) has no code page 437 "
         "form"},
        {{"import", "latin.csv"},
         "latin.csv: line 2, column 1: not valid UTF-8 (character 4); if the file is not UTF-8, "
         "name its character set with --encoding (such as windows-1252)"},
    };
    for (const auto& [args, what] : cases) {
        // The file names carry no directory and are found through -C, in the same place as the
        // card files.
        std::vector<std::string> all{"-C", d.path()};
        all.insert(all.end(), args.begin(), args.end());
        const CommandRun run = RunTabulon(all);
        EXPECT_EQ(run.status, 1);
        ExpectOneMessage(run, what);
    }
    // The CSV files are in the snapshot too, so this also shows that the refused imports left no
    // work file behind.
    EXPECT_EQ(Snapshot(d), before);

    // The file refused above for its 26 characters is now accepted, cut to 25, and its card is
    // added after the old one.
    const CommandRun run = RunTabulon({"-C", d.path(), "import", "--truncate", "long.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(d.Read("zapis.dat"), Card("old") + Card(std::string(25, 'x')));
}

// An endless input through a pipe, as from "yes a": import refuses it at the
// first card past the limit, without holding more than those cards, and
// the writer, no longer read, ends by SIGPIPE as in a shell pipeline.
TEST(CommandLineE2E, AnEndlessInputIsRefusedAtTheLimit) {
    TempDir d;
    std::string rows;
    for (int i = 0; i < 32768; ++i) rows += "a\n";  // 64 KiB
    // The writer offers 4096 blocks of 64 KiB. An import that read them all before counting would
    // hold at least 256 MiB and go past the 128 MiB checked below.
    const PipeWriter writer = StartPipeWriter([&](const PutBytes& put) {
        for (int block = 0; block < 4096; ++block) put(rows);  // 256 MiB, should all be read
    });
    ASSERT_GE(writer.readEnd, 0);
    const CommandRun run = RunTabulon({"-C", d.path(), "import", "-"}, {.stdinFd = writer.readEnd});
    // The test's own copy of the read end must be closed before the writer is waited for. While it
    // stays open the pipe still has a reader, so the writer would block on a full pipe instead of
    // getting SIGPIPE, and WaitStatus would not return.
    close(writer.readEnd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tabulon: standard input: line 32769: the cards would number 32768, past the "
              "limit of 32767\n");
    // The sanitizers' shadow memory rules out a limit on the address space;
    // the peak resident set is measured instead.
    EXPECT_LT(run.peakRssKiB, 128 * 1024);
    EXPECT_EQ(WaitStatus(writer.pid), 128 + SIGPIPE);
    EXPECT_TRUE(Snapshot(d).empty());
}

TEST(CommandLineE2E, ImportDryRunAndCutTitles) {
    TempDir d;
    // The last row has one field where the header has two. It is still a card, with the rest left
    // empty.
    const std::string csv = "A title far too long,Town\r\nAnn,Leeds\r\nBob\r\n";
    CommandRun run = RunTabulon({"-C", d.path(), "import", "--dry-run", "-"}, {.input = csv});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "2 cards would be added as cards 1 to 2; the counter would be 2\n"
              "the field titles would be taken from the header\n");
    // A cut title is a warning: it goes to standard error, apart from the report, and the status
    // stays 0.
    ExpectOneMessage(run,
                     "standard input: line 1, column 1: the title \"A title far too long\" "
                     "is cut to 14 characters");
    EXPECT_TRUE(Snapshot(d).empty());

    run = RunTabulon({"-C", d.path(), "import", "-"}, {.input = csv});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Titles lie side by side in 14 characters each, padded with spaces. "A title far to" fills
    // its 14, so Town follows with no gap and gets ten spaces.
    EXPECT_EQ(d.Read("setdata.dat").substr(0, 28), "A title far toTown          ");
    EXPECT_EQ(d.Read("data.idx"), " 2 \r\n");
}

// An input of no bytes, as a failed command before the pipe gives, never
// replaces the cards; a header alone under --replace does, and says so.
TEST(CommandLineE2E, ImportOfNothingIsRefusedAndNoCardsLeftIsSaid) {
    TempDir d;
    d.Write("zapis.dat", Card("a") + Card("b"));
    d.Write("data.idx", " 2 \r\n");
    const auto before = Snapshot(d);
    // These runs are given no input text, so "-" reads an empty standard input. The refusal has to
    // hold with and without --replace, and for a dry run.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "--replace", "-"},
          {"import", "/dev/null"},
          {"import", "--replace", "--dry-run", "-"}}) {
        std::vector<std::string> all{"-C", d.path()};
        all.insert(all.end(), args.begin(), args.end());
        const CommandRun run = RunTabulon(all);
        EXPECT_EQ(run.status, 1) << args[1];
        ExpectOneMessage(run, "tabulon: the input is empty");
    }
    EXPECT_EQ(Snapshot(d), before);

    // A lone header is not an empty input, so here --replace goes ahead. It is the loss of every
    // card that earns a message in spite of the success. The record file stays, with no bytes,
    // beside a counter of 0.
    const CommandRun run =
        RunTabulon({"-C", d.path(), "import", "--replace", "-"}, {.input = "Name\r\n"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tabulon: every card replaced: 0 cards now\n");
    EXPECT_EQ(d.Read("zapis.dat"), "");
    EXPECT_EQ(d.Read("data.idx"), " 0 \r\n");
}

// What an interrupted import left, the next one clears away, whichever
// files it writes, so that check no longer reports it.
TEST(CommandLineE2E, ImportClearsLeftoverWorkFilesAwayForCheck) {
    TempDir d;
    d.Write("zapis.dat", Card("a"));
    d.Write("data.idx", " 1 \r\n");
    d.Write("setdata.dat", std::string(kTitlesSize, ' '));
    d.Write("setdata.dat.new", "left");
    d.Write("zapis.dat.new", "left");
    EXPECT_EQ(RunTabulon({"-C", d.path(), "check"}).status, 1);
    // With --no-header this import has no titles to write, yet setdata.dat.new must go as well. If
    // import cleared just the work files it was about to use itself, check would still report that
    // one.
    CommandRun run = RunTabulon({"-C", d.path(), "import", "--no-header", "-"}, {.input = "b\r\n"});
    EXPECT_EQ(run.status, 0) << run.err;
    run = RunTabulon({"-C", d.path(), "check"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(d.Read("zapis.dat"), Card("a") + Card("b"));
}

TEST(CommandLineE2E, CheckReportsAndSays) {
    TempDir d;
    d.Write("zapis.dat", Card("a") + Card("b"));
    d.Write("data.idx", " 2 \r\n");
    // A missing setdata.dat is an ordinary state and is not counted as a fault, so the status is
    // 0.
    CommandRun run = RunTabulon({"-C", d.path(), "check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "zapis.dat: 2 cards\n"
              "data.idx: 2, equal to the cards\n"
              "setdata.dat: missing, so no titles yet\n"
              "the card files are in order\n");

    // The file is now 2 * 283 + 3 = 569 bytes. Each of the four files has one thing wrong, which
    // gives the count of 4 in the last line of the report.
    d.Write("zapis.dat", Card("a") + Card("b") + "xyz");
    d.Write("data.idx", " 5 \r\n");
    d.Write("setdata.dat", "short");
    d.Write("temp.dat", Card("a"));
    const auto before = Snapshot(d);
    run = RunTabulon({"-C", d.path(), "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "zapis.dat: 2 cards and a partial last card of 3 bytes, too short to be shown\n"
              "data.idx: 5, ahead of the 2 cards (ADD refuses to store)\n"
              "setdata.dat: 5 bytes, not the 182 bytes of the thirteen titles\n"
              "temp.dat: a work file of 283 bytes left by an interrupted SORT\n"
              "4 things need attention\n");
    // check reports and repairs nothing, not even the leftover work file.
    EXPECT_EQ(Snapshot(d), before);

    d.Remove("temp.dat");
    d.Write("data.idx", "junk");
    d.Write("zapis.dat", Card("a"));
    chmod(d.File("setdata.dat").c_str(), 0);
    run = RunTabulon({"-C", d.path(), "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("data.idx: not a card number\n"), std::string::npos) << run.out;
    // Root can read a file whatever its mode, so the message is expected just for other users. The
    // status is 1 either way because data.idx is not a number.
    if (geteuid() != 0) {
        EXPECT_NE(run.out.find("setdata.dat: Permission denied\n"), std::string::npos) << run.out;
    }

    // A FIFO at a card file's name: refused without waiting for a writer.
    d.Remove("setdata.dat");
    // Opening a FIFO to read normally blocks until something opens it to write, so a plain open in
    // check or export would hang this test.
    ASSERT_EQ(mkfifo(d.File("setdata.dat").c_str(), 0600), 0);
    run = RunTabulon({"-C", d.path(), "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("setdata.dat: not a regular file\n"), std::string::npos) << run.out;
    run = RunTabulon({"-C", d.path(), "export"});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "setdata.dat: not a regular file");
}

// Card files far larger than the memory: check learns their sizes without
// reading them, so its memory stays small whatever their size.
TEST(CommandLineE2E, CheckOfHugeFilesReadsOnlyWhatItNeeds) {
    TempDir d;
    constexpr off_t kHuge = off_t{16} << 30;
    for (const char* name : {"zapis.dat", "data.idx", "setdata.dat", "zapis.dat.new", "temp.dat"}) {
        // Extending a new file with ftruncate leaves a hole that reads as zero bytes and takes up
        // next to no disk. A file system that cannot do this skips the test.
        const int fd = open(d.File(name).c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const bool sparse = ftruncate(fd, kHuge) == 0;
        close(fd);
        if (!sparse) GTEST_SKIP() << "this file system holds no sparse file of 16 GiB";
    }
    // The ceiling is 64 MiB against files of 16 GiB, so reading even one of them whole into memory
    // would go over it. The shift by 10 turns bytes into KiB, the unit of the measured peak:
    // 65536.
    constexpr std::size_t kCeiling = std::size_t{64} << 20;
    const CommandRun run = RunTabulon({"-C", d.path(), "check"}, {.memoryCeiling = kCeiling});
    EXPECT_LT(run.peakRssKiB, static_cast<long>(kCeiling >> 10));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    // 16 GiB is 17179869184 bytes, or 60706251 records of 283 bytes and 151 over. That rest is
    // more than half a record, so it is shown as one more card. The record file gives two of the
    // six things counted: the partial card and the number past 32767.
    EXPECT_EQ(run.out,
              "zapis.dat: 60706251 cards and a partial last card of 151 bytes, shown as card "
              "60706252 with its missing bytes as code 0\n"
              "zapis.dat: more than 32767 cards, which cannot all be numbered\n"
              "data.idx: not a card number\n"
              "setdata.dat: 17179869184 bytes, not the 182 bytes of the thirteen titles\n"
              "temp.dat: a work file of 17179869184 bytes left by an interrupted SORT\n"
              "zapis.dat.new: a work file of 17179869184 bytes left by an interrupted import\n"
              "6 things need attention\n");
}

TEST(CommandLineE2E, PrintSendsEveryCardOrSaysWhyNot) {
    TempDir d;
    d.Write("zapis.dat", Card("Ann") + Card("Bob"));
    CommandRun run =
        RunTabulon({"-C", d.path(), "print"}, {.env = {"TABULON_PRINTER=" + d.File("paper")}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::string paper = d.Read("paper");
    // The count of line ends shows that both cards were printed in full, not just begun.
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\n'), 28);  // two blocks of 14 lines
    EXPECT_TRUE(paper.starts_with("\r\n 1 "));
    EXPECT_NE(paper.find("Bob"), std::string::npos);

    // The three printers fail at different stages: a command, marked by the leading bar, that ends
    // with a status of its own and a line on standard error, a device that opens but cannot be
    // written, and a path that cannot be opened.
    const std::pair<std::string, std::string> failures[] = {
        {"|echo jammed >&2; exit 3", "exited with status 3: jammed"},
        {"/dev/full", "/dev/full: No space left on device"},
        {"/dev/no-such-printer", "/dev/no-such-printer: No such file or directory"},
    };
    for (const auto& [printer, cause] : failures) {
        run = RunTabulon({"-C", d.path(), "print"}, {.env = {"TABULON_PRINTER=" + printer}});
        EXPECT_EQ(run.status, 1) << printer;
        ExpectOneMessage(run, cause);
    }

    TempDir empty;  // no cards: nothing printed and no card file made
    // The printer's path lies in the other directory, so anything found in this one would have
    // been made by the program for itself.
    run =
        RunTabulon({"-C", empty.path(), "print"}, {.env = {"TABULON_PRINTER=" + d.File("paper2")}});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Snapshot(empty).empty());
}

// find: the cards holding a text, with grep's statuses, whatever went wrong.
TEST(CommandLineE2E, FindWritesTheCardsFoundWithGrepsStatuses) {
    TempDir d;
    d.Write("zapis.dat", Card("Ann", "M\x81ller") + Card("Bob", "Lee") + Card("Cy", "Mueller"));
    d.Write("data.idx", " 3 \r\n");
    const auto before = Snapshot(d);

    // The card holds ü as the code page 437 byte 0x81 while the argument arrives in UTF-8 and in
    // capitals. Finding it needs both the conversion and a match that ignores case. Mueller is not
    // taken as the same spelling.
    CommandRun run = RunTabulon({"-C", d.path(), "find", "--numbers", "--no-header", "MÜL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1,Ann,Müller,,,,,,,,,,,\r\n");
    EXPECT_EQ(run.err, "");
    // Both names contain "ll", so two cards are found, and --columns narrows the output, header
    // included, to the second field.
    run = RunTabulon({"-C", d.path(), "find", "--columns", "2", "ll"});
    EXPECT_EQ(run.out, "Field 2\r\nMüller\r\nMueller\r\n");
    // Status 1 means that no card matched. That is an answer and not an error, so nothing is
    // written to standard error.
    run = RunTabulon({"-C", d.path(), "find", "Zed"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");

    const std::pair<std::vector<std::string>, std::string> errors[] = {
        {{"-C", d.path(), "find"}, "find needs a TEXT"},
        {{"-C", d.path(), "find", "--format", "mutt", "--numbers", "x"}, "--numbers is for CSV"},
        {{"-C", d.path(), "find", "€"}, "\"€\" (character 1), which code page 437 has no form"},
        {{"-C", d.File("missing"), "find", "x"}, "missing: No such file or directory"},
    };
    for (const auto& [args, what] : errors) {
        run = RunTabulon(args);
        EXPECT_EQ(run.status, 2) << what;
        ExpectOneMessage(run, what);
    }
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // The same failure gives export a status of 1. For find it has to be 2, because 1 would tell a
    // script that the text was not found.
    run = RunTabulon({"-C", d.path(), "find", "Lee"}, {.stdoutFd = full});
    close(full);
    EXPECT_EQ(run.status, 2);
    ExpectOneMessage(run, "standard output: No space left on device");
    EXPECT_EQ(Snapshot(d), before);  // find only reads

    TempDir broken;
    // A directory in place of the record file must not pass for a set of no cards, which would
    // give status 1.
    ASSERT_EQ(mkdir(broken.File("zapis.dat").c_str(), 0700), 0);
    run = RunTabulon({"-C", broken.path(), "find", "x"});
    EXPECT_EQ(run.status, 2);
    ExpectOneMessage(run, "zapis.dat: not a regular file");
}

// delete: numbers and ranges in one replacement, said on stderr; a number
// past the last card refuses the whole command, a malformed one is a usage
// error; --dry-run lists and changes nothing.
TEST(CommandLineE2E, DeleteRangesAndRefusals) {
    TempDir d;
    std::string cards;
    for (int i = 1; i <= 6; ++i)
        cards += Card("card " + std::to_string(i), "name " + std::to_string(i));
    d.Write("zapis.dat", cards);
    d.Write("data.idx", " 6 \r\n");
    auto before = Snapshot(d);

    // Card 5 is named twice, by itself and in 4-5, but counts once: the set is 2, 4 and 5, listed
    // in ascending order and not as typed. The text after each number is the card's second field.
    CommandRun run = RunTabulon({"-C", d.path(), "delete", "--dry-run", "5", "2", "4-5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "card 2: name 2\ncard 4: name 4\ncard 5: name 5\n"
              "3 cards would be deleted, 3 left; the counter would be 3\n");
    EXPECT_EQ(Snapshot(d), before);

    // Status 1 is for a well-formed request that these cards cannot meet, and 2 for an argument
    // that is wrong in itself. In the first case card 2 exists but must stay, since 7 does not.
    // For 5-9 the message names 7, the first missing one.
    const std::tuple<std::vector<std::string>, int, std::string> refusals[] = {
        {{"delete", "2", "7"}, 1, "zapis.dat: holds 6 cards: there is no card 7"},
        {{"delete", "--dry-run", "5-9"}, 1, "there is no card 7"},
        {{"delete", "0"}, 2, "'0' is not a card number or range"},
        {{"delete", "3-1"}, 2, "'3-1' is not a card number or range"},
        {{"delete", "2", "x"}, 2, "'x' is not a card number or range"},
        {{"delete"}, 2, "delete needs the numbers of the cards"},
    };
    for (const auto& [args, status, what] : refusals) {
        std::vector<std::string> all{"-C", d.path()};
        all.insert(all.end(), args.begin(), args.end());
        run = RunTabulon(all);
        EXPECT_EQ(run.status, status) << what;
        EXPECT_EQ(run.out, "") << what;
        ExpectOneMessage(run, what);
        EXPECT_EQ(Snapshot(d), before) << what;
    }

    // Numbers refer to the cards as they stood before the command. If each deletion renumbered the
    // rest, other cards would go; here 1, 3 and 6 must remain.
    run = RunTabulon({"-C", d.path(), "delete", "2", "4-5", "5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tabulon: 3 cards deleted, 3 left\n");
    EXPECT_EQ(d.Read("zapis.dat"),
              Card("card 1", "name 1") + Card("card 3", "name 3") + Card("card 6", "name 6"));
    EXPECT_EQ(d.Read("data.idx"), " 3 \r\n");
    EXPECT_FALSE(d.Exists("zapis.dat.new"));
    EXPECT_EQ(RunTabulon({"-C", d.path(), "check"}).status, 0);

    // A counter ADD would refuse refuses the delete, and check is named.
    d.Write("data.idx", " 9 \r\n");
    // The snapshot is taken again because the delete and the new counter have changed the files
    // since the first one.
    before = Snapshot(d);
    run = RunTabulon({"-C", d.path(), "delete", "1"});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run,
                     "data.idx: counts 9 cards added, more than the 3 in zapis.dat (see "
                     "tabulon check)");
    EXPECT_EQ(Snapshot(d), before);
}

// While the full-screen program is open: export and check read; import and
// print are refused, the files untouched.
class CommandLineBesideTheProgramE2E : public ProgramTest {};

TEST_F(CommandLineBesideTheProgramE2E, ExportAndCheckWorkImportAndPrintAreRefused) {
    dir.Write("zapis.dat", Card("Ann"));
    dir.Write("data.idx", " 1 \r\n");
    Start();
    WaitForMenu();
    // Taken once the menu is up, so that whatever the program does to the files while starting is
    // not blamed on the commands below.
    const auto before = Snapshot(dir);

    CommandRun run = RunTabulon({"-C", dir.path(), "export", "--no-header"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Ann,,,,,,,,,,,,\r\n");
    EXPECT_EQ(RunTabulon({"-C", dir.path(), "check"}).status, 0);

    run = RunTabulon({"-C", dir.path(), "import", "-"}, {.input = "Bob\r\n"});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "another TABULON is already using the card files in this directory");
    run = RunTabulon({"-C", dir.path(), "print"}, {.env = {"TABULON_PRINTER=" + dir.File("out")}});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "another TABULON is already using the card files in this directory");
    EXPECT_EQ(Snapshot(dir), before);
}

// delete takes the lock as import does; its dry run and find only read.
TEST_F(CommandLineBesideTheProgramE2E, DeleteIsRefusedFindAndADryRunWork) {
    dir.Write("zapis.dat", Card("Ann") + Card("Bob"));
    dir.Write("data.idx", " 2 \r\n");
    Start();
    WaitForMenu();
    const auto before = Snapshot(dir);
    CommandRun run = RunTabulon({"-C", dir.path(), "delete", "1"});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "another TABULON is already using the card files in this directory");
    run = RunTabulon({"-C", dir.path(), "delete", "--dry-run", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The listing shows the second field, which is empty for Ann, so nothing follows the colon and
    // space.
    EXPECT_EQ(run.out, "card 1: \n1 card would be deleted, 1 left; the counter would be 1\n");
    run = RunTabulon({"-C", dir.path(), "find", "--no-header", "bob"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Bob,,,,,,,,,,,,\r\n");
    EXPECT_EQ(Snapshot(dir), before);
}

// A dry run writes nothing, so it needs no lock.
TEST_F(CommandLineBesideTheProgramE2E, ImportDryRunWorks) {
    dir.Write("zapis.dat", Card("Ann"));
    dir.Write("data.idx", " 1 \r\n");
    Start();
    WaitForMenu();
    const auto before = Snapshot(dir);
    // The refused import and this one differ in --dry-run. The card count still comes from the
    // files in use: one card is there, so the new one would be card 2.
    const CommandRun run =
        RunTabulon({"-C", dir.path(), "import", "--dry-run", "-"}, {.input = "Name\r\nBob\r\n"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "1 card would be added as card 2; the counter would be 2\n"
              "the field titles would be taken from the header\n");
    EXPECT_EQ(Snapshot(dir), before);
}

// Work files beside a running TABULON may be its own, at work: check says
// the directory is in use and does not count them as left over.
TEST_F(CommandLineBesideTheProgramE2E, CheckTakesWorkFilesForThoseOfTheRunningProgram) {
    dir.Write("zapis.dat", Card("Ann"));
    dir.Write("data.idx", " 1 \r\n");
    Start();
    WaitForMenu();
    // The work files are written after the menu appears, so check meets them while the directory
    // is in use. Left in an idle directory, such files make the status 1.
    dir.Write("temp.dat", Card("Ann"));
    dir.Write("zapis.dat.new", Card("Bob") + Card("Cy"));
    const CommandRun run = RunTabulon({"-C", dir.path(), "check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "another TABULON is using the card files in this directory\n"
              "zapis.dat: 1 card\n"
              "data.idx: 1, equal to the cards\n"
              "setdata.dat: missing, so no titles yet\n"
              "temp.dat: a work file of 283 bytes, of a SORT under way or left by an "
              "interrupted one\n"
              "zapis.dat.new: a work file of 566 bytes, of an import under way or left by an "
              "interrupted one\n"
              "the card files are in order\n");
}

// -C DIR serves the full-screen program too: it works on DIR's card files,
// and holds DIR's lock.
TEST_F(CommandLineBesideTheProgramE2E, TheFullScreenProgramInAnotherDirectory) {
    TempDir cards;
    cards.Write("zapis.dat", Card("Ann", "Lee"));
    // The terminal is built by hand in place of Start, because the program must be started in one
    // directory and pointed at another.
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.argv = {TABULON_BINARY, "-C", cards.path()};
    term.emplace(o);
    WaitForMenu();
    term->Send("\x1b[B\x1b[B\r");  // BROWSE/EDIT
    ASSERT_TRUE(term->WaitFor([&] { return term->Contains("Lee"); })) << Screen();
    // The import is aimed at the directory named by -C, so its refusal shows where the lock is
    // held.
    const CommandRun run = RunTabulon({"-C", cards.path(), "import", "-"}, {.input = "x\r\n"});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run, "another TABULON is already using");
    EXPECT_TRUE(Snapshot(dir).empty());  // nothing made where it was started
}

// SIGKILL at seeded random moments of a large import: each time the record
// file is wholly the old cards or wholly the new, and the counter is the
// one that goes with them (or the old one beside the new cards: the counter
// is replaced after them).
TEST(CommandLineE2E, KilledImportLeavesOldOrNewCards) {
    const std::string oldRecords = Card("old 1") + Card("old 2");
    const std::string oldCounter = " 2 \r\n";
    TempDir input;
    std::string csv = "Name\r\n", newRecords = oldRecords;
    // 32765 new cards and the 2 old ones make 32767, the most import accepts. The largest possible
    // import gives the longest stretch of writing in which a kill can land.
    for (int i = 0; i < 32765; ++i) {
        csv += "card " + std::to_string(i) + "\r\n";
        newRecords += Card("card " + std::to_string(i));
    }
    input.Write("in.csv", csv);
    const std::string newCounter = " 32767 \r\n";

    // How long one whole import takes here, to spread the kills over it.
    std::int64_t wholeUs = 0;
    {
        TempDir d;
        d.Write("zapis.dat", oldRecords);
        d.Write("data.idx", oldCounter);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(WaitStatus(StartTabulon({"-C", d.path(), "import", "-"}, input.File("in.csv"))),
                  0);
        wholeUs = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        ASSERT_EQ(d.Read("zapis.dat"), newRecords);
    }

    std::mt19937 random(20261224);
    // Most of the time goes to reading the input; the writing is near the end.
    std::uniform_int_distribution<std::int64_t> moment(wholeUs * 3 / 4, wholeUs * 21 / 20);
    int oldSeen = 0, newSeen = 0;
    for (int round = 0; round < 30; ++round) {
        TempDir d;
        d.Write("zapis.dat", oldRecords);
        d.Write("data.idx", oldCounter);
        d.Write("setdata.dat", std::string(kTitlesSize, ' '));
        const std::int64_t at = moment(random);
        const pid_t pid = StartTabulon({"-C", d.path(), "import", "-"}, input.File("in.csv"));
        usleep(static_cast<useconds_t>(at));
        // The import may have ended already. Until WaitStatus collects it the process number stays
        // taken, so the signal cannot reach another process.
        kill(pid, SIGKILL);
        const int status = WaitStatus(pid);
        // Status 137, which is 128 + 9, means that the kill struck, and 0 that the import finished
        // before it.
        EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;

        const std::string records = d.Read("zapis.dat");
        const std::string counter = d.Read("data.idx");
        SCOPED_TRACE("killed after " + std::to_string(at) + " us");
        if (records == oldRecords) {
            ++oldSeen;
            EXPECT_EQ(counter, oldCounter);
        } else {
            // The size is compared first, so a partly written file is reported by its length. The
            // bytes are then compared as a plain truth value, which keeps some nine megabytes of
            // records out of a failure message.
            ASSERT_EQ(records.size(), newRecords.size());
            ASSERT_TRUE(records == newRecords);
            ++newSeen;
            EXPECT_TRUE(counter == newCounter || counter == oldCounter) << counter;
        }
        // What a kill leaves behind, the next import clears away.
        const CommandRun again =
            RunTabulon({"-C", d.path(), "import", "--replace", "-"}, {.input = "Name\r\nx\r\n"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_FALSE(d.Exists("zapis.dat.new"));
        EXPECT_FALSE(d.Exists("data.idx.new"));
    }
    // The counts of old and new outcomes go into the test report and are not checked, because how
    // the kills fall depends on the machine's speed.
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}

}  // namespace
}  // namespace tabulon::test
