#include "cli/options.hpp"

#include <optional>

namespace tabulon::cli {
namespace {

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The delimiter: one character other than a quote or a line end; "\t"
// stands for a tab, which is hard to type.
std::optional<char> DelimiterFrom(std::string_view value) {
    if (value == "\\t") return '\t';
    if (value.size() != 1) return std::nullopt;
    const char c = value[0];
    if (c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
        return std::nullopt;
    return c;
}

std::string TakeDelimiter(Arguments& a, std::string_view value) {
    const auto delimiter = DelimiterFrom(value);
    if (!delimiter)
        return "--delimiter needs one character other than a quote or a line end, not " +
               Quoted(value);
    a.delimiter = *delimiter;
    return "";
}

std::string TakeEncoding(Arguments& a, std::string_view value) {
    if (value.empty()) return "--encoding needs the name of a character set";
    a.encoding = value;
    return "";
}

std::string TakeFormat(Arguments& a, std::string_view value) {
    if (value == "csv")
        a.format = FileFormat::Csv;
    else if (value == "vcard")
        a.format = FileFormat::Vcard;
    else
        return "--format needs csv or vcard, not " + Quoted(value);
    return "";
}

// A switch that sets one member of the arguments.
template <bool Arguments::*member, bool to = true>
std::string Set(Arguments& a, std::string_view) {
    a.*member = to;
    return "";
}

}  // namespace

const Option kDelimiterOption{"--delimiter", "C", "one character",
                              "the character between CSV columns (default ,)", TakeDelimiter};
const Option kNoHeaderOption{"--no-header", "", "",
                             "no header row of field titles, written or read",
                             Set<&Arguments::header, false>};
const Option kColumnsOption{"--columns", "LIST", "a list of columns",
                            "import: for fields 1 to 13 in turn, the column to take, by\n"
                            "its name in the header or its number from 1; an empty entry\n"
                            "leaves the field blank (\"First Name,Last Name,,E-mail\")\n"
                            "export: only these fields, by title or number, in this order\n"
                            "vCard, both ways: for fields 1 to 13 in turn, a vCard column\n"
                            "such as N.family, TEL;TYPE=cell or EMAIL#2 (see the manual)",
                            [](Arguments& a, std::string_view value) {
                                a.columns = std::string(value);
                                return std::string();
                            }};
const Option kTitlesFromHeaderOption{"--titles-from-header", "", "",
                                     "import: the titles become the names of the chosen columns,\n"
                                     "also where there are titles already (with --columns)",
                                     Set<&Arguments::titlesFromHeader>};
const Option kEncodingOption{"--encoding", "NAME", "the name of a character set",
                             "import: the input's character set, such as windows-1252,\n"
                             "ISO-8859-15 or CP850, as iconv names them (UTF-8 by default)",
                             TakeEncoding};
const Option kJoinLinesOption{"--join-lines", "", "",
                              "import: a line break inside a value becomes a blank",
                              Set<&Arguments::joinLines>};
const Option kReplaceOption{"--replace", "", "",
                            "import: replace every card instead of adding after the last",
                            Set<&Arguments::replace>};
const Option kTruncateOption{"--truncate", "", "",
                             "import: cut a value longer than its field instead of refusing",
                             Set<&Arguments::truncate>};
const Option kDryRunOption{"--dry-run", "", "",
                           "import: check the input and say what would be added;\n"
                           "write nothing",
                           Set<&Arguments::dryRun>};

const Option kFormatOption{"--format", "FORMAT", "csv or vcard",
                           "csv or vcard: import reads vCard 2.1, 3.0 and 4.0, and\n"
                           "by default a .vcf file or an input that starts with\n"
                           "BEGIN:VCARD; export writes vCard 3.0 (CSV by default)",
                           TakeFormat};

std::span<const Option* const> Options() {
    static constexpr const Option* kAll[] = {
        &kDelimiterOption, &kNoHeaderOption,  &kColumnsOption, &kTitlesFromHeaderOption,
        &kEncodingOption,  &kJoinLinesOption, &kReplaceOption, &kTruncateOption,
        &kDryRunOption,    &kFormatOption,
    };
    return kAll;
}

}  // namespace tabulon::cli
