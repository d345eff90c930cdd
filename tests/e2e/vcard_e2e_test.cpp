// Contacts as vCard through the real binary: a phone's, a web address
// book's and a mail client's export taken in, by the file's name, by its
// first bytes and by --format; written out as vCard 3.0 and read by an
// independent parser; a photo far larger than the memory ceiling passed
// over; and the usage errors of --format.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "cli/vcard_styles.hpp"
#include "e2e/command_run.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// Puts -C and the test's own directory ahead of the command word, so the card files are made and
// read there and not in the working directory. args is taken by value, so the insertion leaves the
// caller's list as it was, which matters to the table of refusals below.
CommandRun In(const TempDir& d, std::vector<std::string> args, const CommandOptions& o = {}) {
    args.insert(args.begin(), {"-C", d.path()});
    return RunTabulon(args, o);
}

// The three exports imported, one by each way of telling the format.
void ImportTheThreeStyles(const TempDir& d, const TempDir& files) {
    // The extension is in upper case and no --format is given, so import has to accept .VCF as it
    // does .vcf.
    files.Write("phone.VCF", PhoneVcards());
    // A .txt name says nothing of vCard, which is why this file is imported with --format below.
    files.Write("desktop.txt", DesktopVcards());
    CommandRun run = In(d, {"import", files.File("phone.VCF")});
    EXPECT_EQ(run.status, 0);
    // Joining a value's lines is reported on standard error but is no failure: the status stays 0
    // and the card is stored.
    EXPECT_EQ(run.err, "tabulon: " + files.File("phone.VCF") +
                           ": 1 value of several lines was joined into one line\n");
    // Standard input has no file name to go by, so the format has to come from the first bytes.
    run = In(d, {"import", "-"}, {.input = WebVcards()});
    EXPECT_EQ(run.status, 0);
    // Each import adds to the cards already in d. The order of the three calls is therefore the
    // order of the five exported cards: José and Zoë from the phone, Priya and the company from
    // the web, Tom from the desktop.
    run = In(d, {"import", "--format", "vcard", files.File("desktop.txt")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(VcardE2E, ThreeStylesInAndVcardOut) {
    TempDir d, files;
    ImportTheThreeStyles(d, files);
    CommandRun run = In(d, {"export"});
    // Every row has 13 fields, empty ones included. Only values holding a comma are quoted; a
    // semicolon, as in Priya's note, needs no quotes. The company card has no person's name, so
    // its organisation stands in as the last name too.
    EXPECT_EQ(run.out,
              "First name,Last name,Mobile,Street,City,Postcode,Country,E-mail,Organisation,"
              "Title,Birthday,Phone,Note\r\n"
              "Jos\xC3\xA9,M\xC3\xBCller,07700 900123,12 Mill Lane,Leeds,LS1 4AB,United Kingdom,"
              "jose.muller@example.org,Fair Wind Ltd,Mr.,1970-03-14,0113 496 0000,"
              "Met at the fair. Likes tea. Call after six.\r\n"
              "Zo\xC3\xAB,Brown,07700 900456,,York,,,,,,,,\r\n"
              "Priya,Raman,+1 555 0100,\"1 Orchard Way, Flat 2\",Springfield,62704,USA,"
              "priya@example.com,\"Raman & Sons, Ltd\",Dr.,1985-04-12,+1 555 0142,"
              "Plays the cello. Moved in May; new address.\r\n"
              ",Fair Wind Ltd,0113 496 0123,,,,,,Fair Wind Ltd,,,,\r\n"
              "Tom,Okafor,+1-555-0100,Harbour Road 5,Bergen,5003,Norway,tom@example.net,,,"
              "--03-14,+44-113-496-0000,\"Sails on Sundays; caf\xC3\xA9 by the quay, ask for "
              "S\xC3\xB6ren.\"\r\n");

    run = In(d, {"export", "--format", "vcard"});
    EXPECT_EQ(run.status, 0);
    // FN is put together from title, first and last name, while N keeps them apart as
    // family;given;additional;prefix;suffix. Commas and semicolons inside a value get a backslash,
    // because bare ones separate components. Tom's birthday has no year and is not written as
    // BDAY: it goes out as X-TABULON-FIELD-11, Birthday being the 11th column.
    EXPECT_EQ(run.out,
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:M\xC3\xBCller;Jos\xC3\xA9;;Mr.;\r\n"
              "FN:Mr. Jos\xC3\xA9 M\xC3\xBCller\r\n"
              "TEL;TYPE=cell:07700 900123\r\n"
              "TEL;TYPE=home:0113 496 0000\r\n"
              "ADR;TYPE=home:;;12 Mill Lane;Leeds;;LS1 4AB;United Kingdom\r\n"
              "EMAIL:jose.muller@example.org\r\n"
              "ORG:Fair Wind Ltd\r\n"
              "BDAY:1970-03-14\r\n"
              "NOTE:Met at the fair. Likes tea. Call after six.\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:Brown;Zo\xC3\xAB;;;\r\n"
              "FN:Zo\xC3\xAB Brown\r\n"
              "TEL;TYPE=cell:07700 900456\r\n"
              "ADR;TYPE=home:;;;York;;;\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:Raman;Priya;;Dr.;\r\n"
              "FN:Dr. Priya Raman\r\n"
              "TEL;TYPE=cell:+1 555 0100\r\n"
              "TEL;TYPE=home:+1 555 0142\r\n"
              "ADR;TYPE=home:;;1 Orchard Way\\, Flat 2;Springfield;;62704;USA\r\n"
              "EMAIL:priya@example.com\r\n"
              "ORG:Raman & Sons\\, Ltd\r\n"
              "BDAY:1985-04-12\r\n"
              "NOTE:Plays the cello. Moved in May\\; new address.\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:Fair Wind Ltd;;;;\r\n"
              "FN:Fair Wind Ltd\r\n"
              "TEL;TYPE=cell:0113 496 0123\r\n"
              "ORG:Fair Wind Ltd\r\n"
              "END:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N:Okafor;Tom;;;\r\n"
              "FN:Tom Okafor\r\n"
              "TEL;TYPE=cell:+1-555-0100\r\n"
              "TEL;TYPE=home:+44-113-496-0000\r\n"
              "ADR;TYPE=home:;;Harbour Road 5;Bergen;;5003;Norway\r\n"
              "EMAIL:tom@example.net\r\n"
              "NOTE:Sails on Sundays\\; caf\xC3\xA9 by the quay\\, ask for S\xC3\xB6ren.\r\n"
              "X-TABULON-FIELD-11:--03-14\r\n"
              "END:VCARD\r\n");

    // Back in through import, the same cards.
    TempDir again;
    // The call reads run.out to its end before its result replaces run.
    run = In(again, {"import", "-"}, {.input = run.out});
    EXPECT_EQ(run.status, 0);
    // Comparing the stored bytes shows that nothing was lost on the way, not even what plain vCard
    // properties do not carry: the yearless birthday has to return to field 11 from its X- line.
    EXPECT_EQ(again.Read("zapis.dat"), d.Read("zapis.dat"));
}

TEST(VcardE2E, ColumnsOverVcardBothWays) {
    TempDir d;
    // The six entries fill fields 1 to 6 in this order. An entry can name one component
    // (N.family), a later occurrence (EMAIL#2) or a type (TEL;TYPE=work).
    const std::string columns =
        "N.family,EMAIL#2,TEL;TYPE=work,ADR;TYPE=home.region,NICKNAME,TITLE";
    CommandRun run = In(d, {"import", "--columns", columns, "-"}, {.input = WebVcards()});
    EXPECT_EQ(run.status, 0);
    // Each entry also serves as its field's title, and a title holds 14 characters.
    // "ADR;TYPE=home.region" has 20 and is cut, whereas "TEL;TYPE=work" has 13 and fits. Only the
    // title suffers: the region, IL, is still imported.
    EXPECT_EQ(run.err,
              "tabulon: standard input: the title \"ADR;TYPE=home.region\" is cut to 14 "
              "characters\n");
    run = In(d, {"export", "--no-header"});
    EXPECT_EQ(run.out,
              "Raman,p.raman@example.com,+1 555 0142,IL,Pri,Chief Scientist,,,,,,,\r\n"
              ",,0113 496 0123,,,,,,,,,,\r\n");  // a column is no layout: no company rule
    run = In(d, {"export", "--format", "vcard", "--columns", columns});
    // With one address per card to write, the EMAIL#2 value becomes the plain EMAIL, and
    // X-TABULON-FIELD-2 repeats it under its field number. IL lands in the fifth of ADR's seven
    // components. The second card has no name, yet N and FN are written empty, since vCard 3.0
    // requires both.
    EXPECT_EQ(run.out,
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Raman;;;;\r\nFN:Raman\r\n"
              "EMAIL:p.raman@example.com\r\nTEL;TYPE=work:+1 555 0142\r\n"
              "ADR;TYPE=home:;;;;IL;;\r\nNICKNAME:Pri\r\nTITLE:Chief Scientist\r\n"
              "X-TABULON-FIELD-2:p.raman@example.com\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\n"
              "TEL;TYPE=work:0113 496 0123\r\nEND:VCARD\r\n");
}

TEST(VcardE2E, RefusalsSayWhatIsWrong) {
    TempDir d, files;
    files.Write("a.vcf", PhoneVcards());
    // Status 2 marks a command line that is wrong whatever the input holds, and its message points
    // to --help. Status 1 marks what shows up later: --no-header gives 2 beside --format vcard,
    // but 1 when the file itself turns out to be vCard.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"import", "--format", "xml", files.File("a.vcf")},
         2,
         "tabulon: --format needs csv, vcard or mutt, not 'xml' (see tabulon --help)\n"},
        {{"import", "--format", "vcard", "--no-header", files.File("a.vcf")},
         2,
         "tabulon: --no-header is for CSV; a vCard has no header row (see tabulon --help)\n"},
        {{"export", "--format", "vcard", "--delimiter", ";"},
         2,
         "tabulon: --delimiter is for CSV (see tabulon --help)\n"},
        {{"import", "--no-header", files.File("a.vcf")},
         1,
         "tabulon: the input is vCard, which has no header row: --no-header is for CSV\n"},
        {{"import", "--columns", "N.family,3", files.File("a.vcf")},
         1,
         "tabulon: " + files.File("a.vcf") +
             ": --columns: entry 2: 3: a vCard's columns are named, such as N.family or "
             "TEL;TYPE=cell, not numbered\n"},
        {{"export", "--format", "vcard", "--columns", "ADR.town"},
         1,
         "tabulon: --columns: \"ADR.town\": ADR's components are pobox, extended, street, "
         "locality, region, postcode, country\n"},
    };
    for (const auto& c : cases) {
        const CommandRun run = In(d, c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.err, c.err);
    }
    // Checked after the loop, so it covers all six cases: a refused command must not leave even an
    // empty card file behind.
    EXPECT_FALSE(d.Exists("zapis.dat"));

    const CommandRun run =
        In(d, {"import", "-"},
           {.input = "BEGIN:VCARD\r\nNOTE:" + std::string(60, 'x') + "\r\nEND:VCARD\r\n"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tabulon: standard input: line 2: NOTE: 60 characters, more than field 13's 50 "
              "(--truncate cuts them)\n");
    EXPECT_FALSE(d.Exists("zapis.dat"));
}

// A photo four times the ceiling, from a pipe: passed over as it comes.
TEST(VcardE2E, APhotoOfAnySizeInLittleMemory) {
    TempDir d;
    // The writer runs beside the import, so the card is produced while it is being read and never
    // has to exist whole on disk.
    const PipeWriter writer = StartPipeWriter([](const PutBytes& put) {
        put("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:");
        // Built once and sent 96 times. In vCard a line that starts with a space continues the one
        // before, so all of it belongs to PHOTO until the NOTE line, which has no space.
        const std::string lines = Base64Picture(std::size_t{1} << 20, 74, " ");
        for (int i = 0; i < 96; ++i) put(" " + lines);  // 96 MiB, as many lines
        put("NOTE:after the photo\r\nEND:VCARD\r\n");
    });
    ASSERT_GE(writer.readEnd, 0);
    // 64 MiB, less than the picture, so an import that kept the photo in memory would go over it.
    constexpr std::size_t kCeiling = std::size_t{64} << 20;
    CommandRun run = In(d, {"import", "-"}, {.memoryCeiling = kCeiling, .stdinFd = writer.readEnd});
    // Closed before the wait: if import stopped early, an open read end here would leave the
    // writer blocked on a full pipe, and the wait would not end.
    close(writer.readEnd);
    WaitStatus(writer.pid);
    // The message is compared before the status, so a failed import shows its reason first. It
    // also shows that the photo is dropped without a notice.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // The sanitizers' shadow memory rules out a limit on the address space;
    // the peak resident set is measured instead.
    EXPECT_LT(run.peakRssKiB, static_cast<long>(kCeiling >> 10));
    run = In(d, {"export", "--no-header"});
    // The note follows the photo in the input, so finding it in field 13 proves that the end of
    // the photo was recognised.
    EXPECT_EQ(run.out, "Ann,Lee,,,,,,,,,,,after the photo\r\n");
}

// python3-vobject, a vCard parser of its own, reads what export writes.
TEST(VcardE2E, AnIndependentParserReadsTheExport) {
    TempDir d, files;
    ImportTheThreeStyles(d, files);
    const CommandRun run = In(d, {"export", "--format", "vcard"});
    ASSERT_EQ(run.status, 0);
    files.Write("out.vcf", run.out);
    // The script reads fn and n directly, so a card without them ends it with an error. Phones,
    // addresses and notes may be absent and default to an empty list.
    files.Write("read.py",
                "import sys, vobject\n"
                "for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):\n"
                "    n = card.n.value\n"
                "    print('|'.join([card.fn.value, n.family, n.given, n.prefix]))\n"
                "    for tel in card.contents.get('tel', []):\n"
                "        print('  tel', ','.join(tel.params.get('TYPE', [])), tel.value)\n"
                "    for adr in card.contents.get('adr', []):\n"
                "        a = adr.value\n"
                "        print('  adr', '|'.join([a.street, a.city, a.code, a.country]))\n"
                "    for note in card.contents.get('note', []):\n"
                "        print('  note', note.value)\n");
    // The interpreter is named by its full path because a system package such as python3-vobject
    // installs for that one, not for another python3 found on PATH. Standard error is merged into
    // the output so that a traceback appears in the failure message below.
    const std::string command =
        "/usr/bin/python3 " + files.File("read.py") + " " + files.File("out.vcf") + " 2>&1";
    // A null result means only that the shell could not be started; a missing interpreter or
    // module shows up as a non-zero status from pclose.
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    // Reads to the end before pclose, which closes the pipe and would cut off a script still
    // printing. The buffer has no terminating null, so exactly n bytes are appended.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    // The backslashes are gone again, as in "1 Orchard Way, Flat 2", so the escaping is what
    // another reader expects. Empty components keep their places: Zoë's address has only a city
    // and prints as "|York||".
    EXPECT_EQ(out,
              "Mr. Jos\xC3\xA9 M\xC3\xBCller|M\xC3\xBCller|Jos\xC3\xA9|Mr.\n"
              "  tel cell 07700 900123\n"
              "  tel home 0113 496 0000\n"
              "  adr 12 Mill Lane|Leeds|LS1 4AB|United Kingdom\n"
              "  note Met at the fair. Likes tea. Call after six.\n"
              "Zo\xC3\xAB Brown|Brown|Zo\xC3\xAB|\n"
              "  tel cell 07700 900456\n"
              "  adr |York||\n"
              "Dr. Priya Raman|Raman|Priya|Dr.\n"
              "  tel cell +1 555 0100\n"
              "  tel home +1 555 0142\n"
              "  adr 1 Orchard Way, Flat 2|Springfield|62704|USA\n"
              "  note Plays the cello. Moved in May; new address.\n"
              "Fair Wind Ltd|Fair Wind Ltd||\n"
              "  tel cell 0113 496 0123\n"
              "Tom Okafor|Okafor|Tom|\n"
              "  tel cell +1-555-0100\n"
              "  tel home +44-113-496-0000\n"
              "  adr Harbour Road 5|Bergen|5003|Norway\n"
              "  note Sails on Sundays; caf\xC3\xA9 by the quay, ask for S\xC3\xB6ren.\n");
}

}  // namespace
}  // namespace tabulon::test
