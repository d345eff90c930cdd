#include "cli/card_csv.hpp"

#include <algorithm>
#include <cstring>

#include "cli/card_text.hpp"
#include "cli/csv_writer.hpp"
#include "cli/shown_text.hpp"

namespace tabulon::cli {
namespace {

constexpr int kNone = -1;  // a field that takes no column: blank

std::string EmptyTitleName(int column) {
    return "Field " + std::to_string(column);
}

std::string Where(std::int64_t line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void RaiseFault(const Coding& coding, const CsvValue& value, int column,
                             std::string_view characterSet) {
    const std::string character = " (character " + std::to_string(coding.faultCharacter) + ")";
    switch (coding.fault) {
        case TextFault::InvalidUtf8:
            throw CsvError{value.line, column,
                           "not valid " +
                               std::string(characterSet.empty() ? "UTF-8" : characterSet) +
                               character};
        case TextFault::LineBreak:
            throw CsvError{value.line, column,
                           "a line break inside a value (--join-lines makes it a blank)"};
        default:
            // UTF-16 read as UTF-8 holds a NUL beside each ASCII letter.
            throw CsvError{value.line, column,
                           ShownCharacter(coding.faultCode) + character +
                               " has no code page 437 form" +
                               (coding.faultCode == 0 && characterSet.empty()
                                    ? " (if the input is UTF-16, --encoding UTF-16LE or "
                                      "UTF-16BE reads it)"
                                    : "")};
    }
}

// The value in code page 437 into a blank-filled field of `width` bytes at
// out; its length in characters may pass the width.
Coding CodeInto(const CsvValue& value, int column, std::uint8_t* out, std::size_t width,
                const CardCsvOptions& options) {
    std::memset(out, ' ', width);
    const Coding coding = CodeText(value.text, out, width, options.joinLines);
    if (coding.fault != TextFault::None) RaiseFault(coding, value, column, options.characterSet);
    return coding;
}

void CheckColumns(const std::vector<CsvValue>& values) {
    if (values.size() > static_cast<std::size_t>(kFieldCount))
        throw CsvError{values[kFieldCount].line, kFieldCount + 1,
                       std::to_string(values.size()) + " columns, more than the " +
                           std::to_string(kFieldCount) +
                           " fields of a card (--columns chooses the ones to take)"};
}

// Every value must be valid, even where it is not used.
void CheckValid(const std::vector<CsvValue>& values, std::string_view characterSet) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Coding coding = CodeText(values[i].text, nullptr, 0);
        if (coding.fault == TextFault::InvalidUtf8)
            RaiseFault(coding, values[i], static_cast<int>(i) + 1, characterSet);
    }
}

// What the list alone shows to be wrong, before any row is read.
void CheckList(const ColumnList& columns, bool header) {
    if (columns.size() > kFieldCount)
        throw ColumnError{std::to_string(columns.size()) + " entries, more than the " +
                          std::to_string(kFieldCount) + " fields of a card"};
    if (columns.empty()) throw ColumnError{"no entry chooses a column"};
    if (!header && !columns.FirstName().empty())
        throw ColumnError{ShownText(columns.FirstName()) +
                          " is a name, but without a header row (--no-header) the columns "
                          "are given by number"};
}

// The source column of each field, from 0, or kNone.
using Sources = std::array<int, kFieldCount>;

Sources SourcesFrom(const std::vector<int>& chosen) {
    Sources sources;
    sources.fill(kNone);
    std::copy(chosen.begin(), chosen.end(), sources.begin());
    return sources;
}

const CsvValue* SourceOf(const std::vector<CsvValue>& values, const Sources& sources, int k) {
    const int s = sources[static_cast<std::size_t>(k) - 1];
    return s == kNone || static_cast<std::size_t>(s) >= values.size()
               ? nullptr
               : &values[static_cast<std::size_t>(s)];
}

int ColumnOf(const Sources& sources, int k) {
    return sources[static_cast<std::size_t>(k) - 1] + 1;
}

FieldTitles TitlesFrom(const std::vector<CsvValue>& values, const Sources& sources,
                       const CardCsvOptions& options, std::vector<std::string>& notes) {
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::uint8_t* at = titles.bytes.data() + static_cast<std::size_t>(k - 1) * kTitleWidth;
        const CsvValue* value = SourceOf(values, sources, k);
        if (!value || value->text == EmptyTitleName(k)) {
            std::memset(at, ' ', kTitleWidth);
        } else if (CodeInto(*value, ColumnOf(sources, k), at, kTitleWidth, options).length >
                   kTitleWidth) {
            notes.push_back(Where(value->line, ColumnOf(sources, k)) + ": the title " +
                            ShownText(value->text) + " is cut to " + std::to_string(kTitleWidth) +
                            " characters");
        }
    }
    return titles;
}

// Appends the card; returns how many of its values had their lines joined.
int AppendCard(const std::vector<CsvValue>& values, const Sources& sources,
               const CardCsvOptions& options, std::string& records) {
    const std::size_t start = records.size();
    records.resize(start + kRecordSize);
    auto* card = reinterpret_cast<std::uint8_t*>(records.data() + start);
    int joined = 0;
    for (int k = 1; k <= kFieldCount; ++k) {
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        std::uint8_t* at = card + CardRecord::Offset(k);
        const CsvValue* value = SourceOf(values, sources, k);
        if (!value) {
            std::memset(at, ' ', width);
            continue;
        }
        const int column = ColumnOf(sources, k);
        const Coding coding = CodeInto(*value, column, at, width, options);
        joined += coding.joined ? 1 : 0;
        if (coding.length > width && !options.truncate)
            throw CsvError{value->line, column,
                           std::to_string(coding.length) + " characters, more than " +
                               (column == k ? std::string("the field's ")
                                            : "field " + std::to_string(k) + "'s ") +
                               std::to_string(width) + " (--truncate cuts them)"};
    }
    return joined;
}

// A stored value as a CSV value, quoted when its text holds the delimiter
// or a quote (no code stands for a line end).
void AppendStoredValue(std::string& out, std::string_view stored, char delimiter) {
    if (AppendStoredAsText(out, stored, '"', delimiter)) return;
    std::string text;
    AppendStoredAsText(text, stored);
    AppendCsvValue(out, text, delimiter);
}

}  // namespace

std::vector<std::string> HeaderNames(const FieldTitles& titles) {
    std::vector<std::string> names;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string text;
        AppendStoredAsText(text, titles.Title(k));
        names.push_back(text.empty() ? EmptyTitleName(k) : text);
    }
    return names;
}

void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter,
                     std::span<const int> fields) {
    const std::vector<std::string> names = HeaderNames(titles);
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += delimiter;
        AppendCsvValue(out, names[static_cast<std::size_t>(fields[i]) - 1], delimiter);
    }
    EndCsvRow(out, start);
}

void AppendCardRow(std::string& out, const CardRecord& card, char delimiter,
                   std::span<const int> fields) {
    const std::string_view bytes(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += delimiter;
        const int k = fields[i];
        AppendStoredValue(out,
                          bytes.substr(static_cast<std::size_t>(CardRecord::Offset(k)),
                                       static_cast<std::size_t>(CardRecord::Width(k))),
                          delimiter);
    }
    EndCsvRow(out, start);  // a lone blank value, too, is a card
}

namespace {

// The rows of the input as cards, after the header when there is one.
CardCsv ReadRows(CsvReader& reader, const CardCsvOptions& options, std::string& records) {
    CardCsv out;
    std::vector<CsvValue> values;
    const ColumnList* columns = options.columns;
    if (columns) CheckList(*columns, options.header);
    Sources sources;
    for (int k = 0; k < kFieldCount; ++k) sources[static_cast<std::size_t>(k)] = k;
    if (columns && !options.header) sources = SourcesFrom(columns->Numbers());
    std::size_t headerWidth = 0;  // with columns, no row may be wider
    std::size_t widest = 0;
    bool first = true;
    while (reader.Next(values)) {
        const bool isHeader = first && options.header;
        first = false;
        // Refused at the first card too many, so that the input is read no
        // further than the limit, however long it is.
        const int number = options.cardsBefore + out.cards + 1;
        if (!isHeader && number > kMaxRecordNumber)
            throw CsvError{values[0].line, 0,
                           "the cards would number " + std::to_string(number) +
                               ", past the limit of " + std::to_string(kMaxRecordNumber)};
        if (!columns) {
            CheckColumns(values);
        } else if (headerWidth > 0 && values.size() > headerWidth) {
            throw CsvError{values[headerWidth].line, static_cast<int>(headerWidth) + 1,
                           std::to_string(values.size()) + " columns, more than the " +
                               std::to_string(headerWidth) + " of the header"};
        }
        if (isHeader || columns) CheckValid(values, options.characterSet);
        widest = std::max(widest, values.size());
        if (isHeader) {
            if (columns) {
                std::vector<std::string> names;
                for (const CsvValue& v : values) names.emplace_back(v.text);
                sources = SourcesFrom(columns->Resolve({names, "column", "in the header"}));
                headerWidth = values.size();
            }
            if (options.takeTitles) out.titles = TitlesFrom(values, sources, options, out.notes);
        } else {
            out.joined += AppendCard(values, sources, options, records);
            ++out.cards;
        }
    }
    if (columns && !options.header && widest > 0 &&
        static_cast<std::size_t>(columns->LargestNumber()) > widest)
        throw ColumnError{"column " + std::to_string(columns->LargestNumber()) +
                          " is past the last column, " + std::to_string(widest)};
    return out;
}

}  // namespace

CardCsv ReadCardCsv(ByteSource& input, const CardCsvOptions& options, std::string& records) {
    CsvReader reader(input, options.delimiter);
    try {
        return ReadRows(reader, options, records);
    } catch (CsvError& e) {
        // UTF-16 read as UTF-8 is refused in its first row, for a reason
        // that does not say what is wrong.
        if (reader.StartsWithUtf16Mark() && options.characterSet.empty())
            e.message +=
                " (the input starts with a UTF-16 byte-order mark: --encoding UTF-16 "
                "reads it)";
        throw;
    }
}

}  // namespace tabulon::cli
