/*
 * Turns cards into CSV rows or Mutt lines and, when an encoding is asked for, converts them from
 * UTF-8. Each row is then built whole in row_ and passed through one encoder that serves the whole
 * output; a row it cannot write leaves nothing behind, and its values are tried one by one to name
 * the culprits. The calls go Header, Card for each card, Finish, and then RefusedLines and Note,
 * which report what was gathered on the way.
 */
#include "cli/export_rows.hpp"

#include "base/utf8.hpp"
#include "cli/card_csv.hpp"
#include "cli/card_text.hpp"
#include "cli/csv_writer.hpp"
#include "cli/mutt_query.hpp"
#include "cli/refusals.hpp"
#include "cli/shown_text.hpp"

namespace tabulon::cli {

ExportRows::ExportRows(const TransferOptions& options, std::span<const int> fields)
    : options_(options), fields_(fields), delimiter_(options.delimiter.value_or(',')) {
    if (CsvRowWriter::Fits(options)) onePass_.emplace(delimiter_, fields, options.numbers);
    if (options.encoding.empty()) return;
    encoder_.emplace(options.encoding, options.transliterate);
    // A second encoder, for trying single values, so that the trials leave encoder_'s state and
    // its count of replacements alone.
    if (!options.transliterate) probe_.emplace(options.encoding, false);
}

// Appends row_ to `out` encoded, whole or not at all: a failed Append may have written the start
// of the row, so `out` is cut back to its old size. replaced() counts over the whole output, so a
// rise across this call shows that this row had a replacement.
bool ExportRows::Encoded(std::string& out, const std::string& where) {
    const std::size_t mark = out.size();
    const std::size_t before = encoder_->replaced();
    if (encoder_->Append(out, row_) != TextEncoder::kAll) {
        out.resize(mark);
        return false;
    }
    if (encoder_->replaced() > before && firstReplaced_.empty()) firstReplaced_ = where;
    return true;
}

void ExportRows::Refuse(std::string message) {
    ++refusals_;
    if (refused_.size() < Refusals::kKept) refused_.push_back(std::move(message));
}

bool ExportRows::Lacks(const std::string& text, const std::string& where) {
    std::string scratch;
    // Append answers kAll, or the byte where the first character without a form starts. Only that
    // one is named, so a value with three of them gives one line.
    const std::size_t at = probe_->Append(scratch, text);
    if (at == TextEncoder::kAll) return false;
    char32_t c = 0;
    DecodeUtf8(text, at, c);
    Refuse(where + ": " + ShownCharacter(c) + " has no form in " + options_.encoding +
           " (--transliterate gives its nearest)");
    return true;
}

void ExportRows::AppendHeader(std::string& to, const FieldTitles& titles) const {
    if (options_.format == FileFormat::Mutt) return AppendMuttFirstLine(to);
    if (options_.numbers) {
        AppendCsvValue(to, "Card", delimiter_, options_.quoteAll);
        to += delimiter_;
    }
    AppendHeaderRow(to, titles, delimiter_, fields_, options_.quoteAll);
}

bool ExportRows::AppendCard(std::string& to, const CardRecord& card, int number) const {
    if (options_.format == FileFormat::Mutt) return AppendMuttLine(to, card);
    if (options_.numbers) {
        AppendCsvValue(to, std::to_string(number), delimiter_, options_.quoteAll);
        to += delimiter_;
    }
    AppendCardRow(to, card, delimiter_, fields_, options_.quoteAll);
    return true;
}

void ExportRows::Header(std::string& out, const FieldTitles& titles) {
    if (options_.format != FileFormat::Mutt && !options_.header) return;
    if (!encoder_) return AppendHeader(out, titles);
    row_.clear();
    AppendHeader(row_, titles);
    if (Encoded(out, "the titles")) return;
    const std::vector<std::string> names = HeaderNames(titles);
    bool found = false;
    // Lacks stands to the left of || so that it runs for each field; the other way round, the
    // first bad title would hide the rest.
    for (const int k : fields_)
        found = Lacks(names[static_cast<std::size_t>(k) - 1],
                      "the title of field " + std::to_string(k)) ||
                found;
    if (!found) Refuse("the header row cannot be written in " + options_.encoding);
}

bool ExportRows::Card(std::string& out, const CardRecord& card, int number) {
    if (!encoder_) return AppendCard(out, card, number);
    row_.clear();
    if (!AppendCard(row_, card, number)) return false;
    const std::string where = "card " + std::to_string(number);
    if (Encoded(out, where)) return true;
    bool found = false;
    for (const int k : fields_) {
        std::string text;
        AppendStoredAsText(text, card.Field(k));
        found = Lacks(text, where + ", field " + std::to_string(k)) || found;
    }
    // The row also holds delimiters and line ends, so it can fail though each value passes by
    // itself.
    if (!found) Refuse(where + " cannot be written in " + options_.encoding);
    return false;
}

void ExportRows::Finish(std::string& out) {
    if (encoder_) encoder_->Finish(out);
}

std::vector<std::string> ExportRows::RefusedLines() const {
    std::vector<std::string> lines = refused_;
    // Refusals past kKept were counted but not kept: five beyond it give "and 5 more".
    const auto more = refusals_ - static_cast<std::int64_t>(refused_.size());
    if (more > 0) lines.push_back("and " + std::to_string(more) + " more");
    return lines;
}

std::string ExportRows::Note() const {
    if (!encoder_ || encoder_->replaced() == 0) return "";
    const std::size_t n = encoder_->replaced();
    return n == 1 ? "1 character without a form in " + options_.encoding +
                        " became its nearest, in " + firstReplaced_
                  : std::to_string(n) + " characters without a form in " + options_.encoding +
                        " became their nearest, the first in " + firstReplaced_;
}

}  // namespace tabulon::cli
