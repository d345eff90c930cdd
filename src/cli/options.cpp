/*
 * Turns the text given for an option into settings in the transfer part of the Arguments. An
 * Option joins its name and help text to a function that gets the Arguments and the value; the
 * function stores the setting and returns "", or returns a message and leaves the Arguments as
 * they were. Switches take no value and share the template Set, made once for each field.
 * Options() lists pointers to these same objects.
 */
#include "cli/options.hpp"

#include <optional>

#include "cli/character_set.hpp"

namespace tabulon::cli {
namespace {

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The delimiter: one character other than a quote or a line end; "\t"
// stands for a tab, which is hard to type.
std::optional<char> DelimiterFrom(std::string_view value) {
    // The value here is two characters, a backslash and a t; a real tab also passes, by the
    // one-character way below.
    if (value == "\\t") return '\t';
    if (value.size() != 1) return std::nullopt;
    const char c = value[0];
    // The cast matters where char is signed: there the byte 0xE9 would be -23 and pass the test. A
    // character beyond ASCII written in UTF-8 has two bytes or more and has already failed on its
    // size.
    if (c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
        return std::nullopt;
    return c;
}

std::string TakeDelimiter(Arguments& a, std::string_view value) {
    const auto delimiter = DelimiterFrom(value);
    if (!delimiter)
        return "--delimiter needs one character other than a quote or a line end, not " +
               Quoted(value);
    a.transfer.delimiter = *delimiter;
    return "";
}

std::string TakeEncoding(Arguments& a, std::string_view value) {
    // InputText takes an empty name to mean that no character set was given, so an empty value is
    // refused here instead of being passed over in silence.
    if (value.empty()) return "--encoding needs the name of a character set";
    if (!IsKnownCharacterSet(std::string(value)))
        return "--encoding: the character set " + Quoted(value) +
               " is not known here; iconv -l lists those that are";
    a.transfer.encoding = value;
    return "";
}

// The names must match in full and in case: CSV in capitals is refused. Whether the command can
// use the format is not looked at here.
std::string TakeFormat(Arguments& a, std::string_view value) {
    if (value == "csv")
        a.transfer.format = FileFormat::Csv;
    else if (value == "vcard")
        a.transfer.format = FileFormat::Vcard;
    else if (value == "mutt")
        a.transfer.format = FileFormat::Mutt;
    else
        return "--format needs csv, vcard or mutt, not " + Quoted(value);
    return "";
}

// A switch that sets one field of import's and export's options.
template <bool TransferOptions::*field, bool to = true>
std::string Set(Arguments& a, std::string_view) {
    // The field and its new value are template arguments, so each pair makes a plain function of
    // the shape an Option holds, with nothing to carry along. The value is ignored, and a switch
    // given twice does the same as once.
    a.transfer.*field = to;
    return "";
}

}  // namespace

const Option kDelimiterOption{"--delimiter", "C", "one character",
                              "the character between CSV columns (a comma by default;\n"
                              "import takes a header row's semicolons or tabs when it\n"
                              "holds no comma)",
                              TakeDelimiter};
// The field tells that there is a header, so this switch clears it; the other switches here set
// theirs to true.
const Option kNoHeaderOption{"--no-header", "", "",
                             "no header row of field titles, written or read",
                             Set<&TransferOptions::header, false>};
const Option kColumnsOption{"--columns", "LIST", "a list of columns",
                            "import: for fields 1 to 13 in turn, the column to take, by\n"
                            "its name in the header or its number from 1; an empty entry\n"
                            "leaves the field blank (\"First Name,Last Name,,E-mail\")\n"
                            "export: only these fields, by title or number, in this order\n"
                            "vCard, both ways: for fields 1 to 13 in turn, a vCard column\n"
                            "such as N.family, TEL;TYPE=cell or EMAIL#2 (see the manual)",
                            [](Arguments& a, std::string_view value) {
                                // An entry means one thing to import, another to export and
                                // another for vCard, so the list is kept as text and never refused
                                // here.
                                a.transfer.columns = std::string(value);
                                return std::string();
                            }};
const Option kTitlesFromHeaderOption{"--titles-from-header", "", "",
                                     "import: the titles become the names of the chosen columns,\n"
                                     "also where there are titles already (with --columns)",
                                     Set<&TransferOptions::titlesFromHeader>};
const Option kEncodingOption{"--encoding", "NAME", "the name of a character set",
                             "the CSV's character set, such as windows-1252, ISO-8859-15\n"
                             "or CP850, as iconv names them (UTF-8 by default; import\n"
                             "reads UTF-16 by its byte-order mark)",
                             TakeEncoding};
const Option kTransliterateOption{"--transliterate", "", "",
                                  "a character that code page 437 (import) or --encoding's\n"
                                  "set (export) lacks becomes its nearest form, such as '\n"
                                  "for a curly quote, EUR for the euro sign, ? for none",
                                  Set<&TransferOptions::transliterate>};
const Option kJoinLinesOption{"--join-lines", "", "",
                              "import: a line break inside a value becomes a blank",
                              Set<&TransferOptions::joinLines>};
const Option kReplaceOption{"--replace", "", "",
                            "import: replace every card instead of adding after the last",
                            Set<&TransferOptions::replace>};
const Option kTruncateOption{"--truncate", "", "",
                             "import: cut a value longer than its field instead of refusing",
                             Set<&TransferOptions::truncate>};
const Option kDryRunOption{"--dry-run", "", "",
                           "import: check the input and say what would be added;\n"
                           "delete: list the cards that would go; write nothing",
                           Set<&TransferOptions::dryRun>};
const Option kQuoteAllOption{"--quote-all", "", "",
                             "export: every value in quotes, which spreadsheets can keep\n"
                             "as text (007, 3/14/1970, =1+1)",
                             Set<&TransferOptions::quoteAll>};

const Option kFormatOption{"--format", "csv|vcard|mutt", "csv, vcard or mutt",
                           "import reads vCard 2.1, 3.0 and 4.0, and by default a\n"
                           ".vcf file or an input that starts with BEGIN:VCARD;\n"
                           "export and find write vCard 3.0 (CSV by default), or for\n"
                           "mutt one line per card with an e-mail address, as a mail\n"
                           "client's address-book query reads them",
                           TakeFormat};
const Option kNumbersOption{"--numbers", "", "",
                            "export, find: a first column \"Card\", each card's number",
                            Set<&TransferOptions::numbers>};

std::span<const Option* const> Options() {
    // The table holds addresses, which are fixed before the program runs, so it can be constexpr
    // though the options' contents need not be, and it does not depend on the order in which
    // objects are initialised. Being static, it outlives the call, as the span returned needs.
    static constexpr const Option* kAll[] = {
        &kDelimiterOption,     &kNoHeaderOption, &kColumnsOption,          &kEncodingOption,
        &kTransliterateOption, &kQuoteAllOption, &kTitlesFromHeaderOption, &kJoinLinesOption,
        &kReplaceOption,       &kTruncateOption, &kDryRunOption,           &kFormatOption,
        &kNumbersOption,
    };
    return kAll;
}

}  // namespace tabulon::cli
