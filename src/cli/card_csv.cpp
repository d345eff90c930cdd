#include "cli/card_csv.hpp"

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

// The value in code page 437, or a CsvError saying why it has no such form.
std::string Coded(const std::string& value, int line, int column) {
    CodedText coded = TextToCodePage(value);
    const std::string character = " (character " + std::to_string(coded.faultCharacter) + ")";
    switch (coded.fault) {
        case TextFault::None:
            return std::move(coded.bytes);
        case TextFault::InvalidUtf8:
            throw CsvError{line, column, "not valid UTF-8" + character};
        case TextFault::LineBreak:
            throw CsvError{line, column, "a line break inside a value"};
        case TextFault::NoCodePageForm:
            throw CsvError{
                line, column,
                "\"" + coded.faultText + "\"" + character + " has no code page 437 form"};
    }
    return {};
}

void CheckColumns(const std::vector<std::string>& values, const std::vector<int>& lines) {
    if (values.size() > static_cast<std::size_t>(kFieldCount))
        throw CsvError{lines[kFieldCount], kFieldCount + 1,
                       "more than " + std::to_string(kFieldCount) + " columns"};
}

// Every value must be valid UTF-8, even where it is not used.
void CheckUtf8(const std::vector<std::string>& values, const std::vector<int>& lines) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CodedText coded = TextToCodePage(values[i]);
        if (coded.fault == TextFault::InvalidUtf8)
            Coded(values[i], lines[i], static_cast<int>(i) + 1);
    }
}

FieldTitles TitlesFrom(const std::vector<std::string>& values, const std::vector<int>& lines,
                       std::vector<std::string>& notes) {
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k) - 1;
        std::string title;
        if (i < values.size() && values[i] != EmptyTitleName(k))
            title = Coded(values[i], lines[i], k);
        if (title.size() > static_cast<std::size_t>(kTitleWidth))
            notes.push_back(Where(lines[i], k) + ": the title \"" + values[i] + "\" is cut to " +
                            std::to_string(kTitleWidth) + " characters");
        titles.SetTitle(k, title);
    }
    return titles;
}

CardRecord CardFrom(const std::vector<std::string>& values, const std::vector<int>& lines,
                    bool truncate) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k) - 1;
        std::string value;
        if (i < values.size()) value = Coded(values[i], lines[i], k);
        const std::size_t width = static_cast<std::size_t>(CardRecord::Width(k));
        if (value.size() > width && !truncate)
            throw CsvError{lines[i], k,
                           std::to_string(value.size()) + " characters, more than the field's " +
                               std::to_string(width) + " (--truncate cuts them)"};
        card.SetField(k, value);
    }
    return card;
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
    std::string text;
    const std::string_view bytes(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k > 1) out += delimiter;
        text.clear();
        AppendStoredAsText(text, bytes.substr(static_cast<std::size_t>(CardRecord::Offset(k)),
                                              static_cast<std::size_t>(CardRecord::Width(k))));
        AppendCsvValue(out, text, delimiter);
    }
    EndCsvRow(out);
}

CardCsv ReadCardCsv(std::string_view text, const CardCsvOptions& options) {
    CardCsv out;
    CsvReader reader(text, options.delimiter);
    std::vector<std::string> values;
    std::vector<int> lines;
    bool first = true;
    while (reader.Next(values, lines)) {
        CheckColumns(values, lines);
        if (first && options.header) {
            CheckUtf8(values, lines);
            if (options.takeTitles) out.titles = TitlesFrom(values, lines, out.notes);
        } else {
            out.cards.push_back(CardFrom(values, lines, options.truncate));
        }
        first = false;
    }
    return out;
}

}  // namespace tabulon::cli
