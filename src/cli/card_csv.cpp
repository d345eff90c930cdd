#include "cli/card_csv.hpp"

#include <cstring>

#include "cli/card_text.hpp"
#include "cli/csv_writer.hpp"

namespace tabulon::cli {
namespace {

std::string EmptyTitleName(int column) {
    return "Field " + std::to_string(column);
}

std::string Where(int line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void RaiseFault(const Coding& coding, const CsvValue& value, int column) {
    const std::string character = " (character " + std::to_string(coding.faultCharacter) + ")";
    switch (coding.fault) {
        case TextFault::InvalidUtf8:
            throw CsvError{value.line, column, "not valid UTF-8" + character};
        case TextFault::LineBreak:
            throw CsvError{value.line, column, "a line break inside a value"};
        default:
            throw CsvError{
                value.line, column,
                "\"" + coding.faultText + "\"" + character + " has no code page 437 form"};
    }
}

// The value in code page 437 into a blank-filled field of `width` bytes at
// out; returns its length in characters, which may pass the width.
std::size_t CodeInto(const CsvValue& value, int column, std::uint8_t* out, std::size_t width) {
    std::memset(out, ' ', width);
    const Coding coding = CodeText(value.text, out, width);
    if (coding.fault != TextFault::None) RaiseFault(coding, value, column);
    return coding.length;
}

void CheckColumns(const std::vector<CsvValue>& values) {
    if (values.size() > static_cast<std::size_t>(kFieldCount))
        throw CsvError{values[kFieldCount].line, kFieldCount + 1,
                       "more than " + std::to_string(kFieldCount) + " columns"};
}

// Every value must be valid UTF-8, even where it is not used.
void CheckUtf8(const std::vector<CsvValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Coding coding = CodeText(values[i].text, nullptr, 0);
        if (coding.fault == TextFault::InvalidUtf8)
            RaiseFault(coding, values[i], static_cast<int>(i) + 1);
    }
}

FieldTitles TitlesFrom(const std::vector<CsvValue>& values, std::vector<std::string>& notes) {
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k) - 1;
        std::uint8_t* at = titles.bytes.data() + i * kTitleWidth;
        if (i >= values.size() || values[i].text == EmptyTitleName(k)) {
            std::memset(at, ' ', kTitleWidth);
        } else if (CodeInto(values[i], k, at, kTitleWidth) > kTitleWidth) {
            notes.push_back(Where(values[i].line, k) + ": the title \"" +
                            std::string(values[i].text) + "\" is cut to " +
                            std::to_string(kTitleWidth) + " characters");
        }
    }
    return titles;
}

void AppendCard(const std::vector<CsvValue>& values, bool truncate, std::string& records) {
    const std::size_t start = records.size();
    records.resize(start + kRecordSize);
    auto* card = reinterpret_cast<std::uint8_t*>(records.data() + start);
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k) - 1;
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        std::uint8_t* at = card + CardRecord::Offset(k);
        if (i >= values.size()) {
            std::memset(at, ' ', width);
            continue;
        }
        const std::size_t length = CodeInto(values[i], k, at, width);
        if (length > width && !truncate)
            throw CsvError{values[i].line, k,
                           std::to_string(length) + " characters, more than the field's " +
                               std::to_string(width) + " (--truncate cuts them)"};
    }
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

void AppendHeaderRow(std::string& out, const FieldTitles& titles, char delimiter) {
    std::string text;
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k > 1) out += delimiter;
        text.clear();
        AppendStoredAsText(text, titles.Title(k));
        AppendCsvValue(out, text.empty() ? EmptyTitleName(k) : text, delimiter);
    }
    EndCsvRow(out);
}

void AppendCardRow(std::string& out, const CardRecord& card, char delimiter) {
    const std::string_view bytes(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k > 1) out += delimiter;
        AppendStoredValue(out,
                          bytes.substr(static_cast<std::size_t>(CardRecord::Offset(k)),
                                       static_cast<std::size_t>(CardRecord::Width(k))),
                          delimiter);
    }
    EndCsvRow(out);
}

CardCsv ReadCardCsv(std::string_view text, const CardCsvOptions& options, std::string& records) {
    CardCsv out;
    CsvReader reader(text, options.delimiter);
    std::vector<CsvValue> values;
    bool first = true;
    while (reader.Next(values)) {
        CheckColumns(values);
        if (first && options.header) {
            CheckUtf8(values);
            if (options.takeTitles) out.titles = TitlesFrom(values, out.notes);
        } else {
            AppendCard(values, options.truncate, records);
            ++out.cards;
        }
        first = false;
    }
    return out;
}

}  // namespace tabulon::cli
