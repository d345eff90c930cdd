/*
 * Turns CSV text into fixed-width card records, gathering refusals across rows before the input is
 * refused as a whole. Run() settles the column choice, then sends each row either through
 * PlainCard() or through Row(), which hands it to Values() and on to Header() or Card(). These
 * write codes straight into the sink's memory and put faults in refused_, so the sink already
 * holds cards when the reading ends in a throw. SetSources() must have run before a field's value
 * is looked up, and out_.cards has to stay exact, since the limit is worked out from it.
 */
#include "cli/card_csv_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/byte_words.hpp"
#include "base/utf8.hpp"
#include "cli/card_csv.hpp"
#include "cli/card_text.hpp"
#include "cli/column_list.hpp"
#include "cli/counted.hpp"
#include "cli/csv_reader.hpp"
#include "cli/input_text.hpp"
#include "cli/plain_card_row.hpp"
#include "cli/shown_text.hpp"
#include "cli/value_coder.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {
namespace {

constexpr int kNone = -1;  // a field that takes no column: blank

std::string Where(std::int64_t line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What the list alone shows to be wrong, before any row is read.
void CheckList(const ColumnList& columns, bool header) {
    // SetSources() copies the choice into an array of kFieldCount entries without a check of its
    // own, so a longer list has to be stopped here.
    if (columns.size() > kFieldCount)
        throw ColumnError{std::to_string(columns.size()) + " entries, more than the " +
                          std::to_string(kFieldCount) + " fields of a card"};
    if (columns.empty()) throw ColumnError{"no entry chooses a column"};
    if (!header && !columns.FirstName().empty())
        throw ColumnError{ShownText(columns.FirstName()) +
                          " is a name, but without a header row (--no-header) the columns "
                          "are given by number"};
}

// The character, from 1, where the text stops being UTF-8; 0 when it is.
std::size_t NotUtf8At(std::string_view text) {
    // Counts characters while i counts bytes: for the bytes C3 A9 FF the first character takes two
    // bytes, the decoder gives 0 at i = 2, and the result is 2.
    std::size_t character = 1;
    for (std::size_t i = 0; i < text.size(); ++character) {
        char32_t c = 0;
        const std::size_t len =
            static_cast<unsigned char>(text[i]) < 0x80 ? 1 : DecodeUtf8(text, i, c);
        if (len == 0) return character;
        i += len;
    }
    return 0;
}

// Without --delimiter and with a header row: the delimiter that row chose.
std::optional<char> DelimiterOf(const TransferOptions& options) {
    // A delimiter given in the options wins; without a header row there is nothing to choose by,
    // so it is the comma. An empty result leaves the choice to csv_.
    if (options.delimiter || !options.header) return options.delimiter.value_or(',');
    return std::nullopt;
}

// One reading of one input. It keeps references to the options, the CardsThere and the sink, which
// must outlive it.
class CsvReading {
  public:
    // Members are set up in the order of their declaration: csv_ reads from text_ and coder_ asks
    // it for its character set, so text_ must stay declared before both.
    CsvReading(ByteSource& input, const TransferOptions& options, const CardsThere& there,
               CardSink& cards)
        : options_(options),
          there_(there),
          cards_(cards),
          text_(input, options.encoding),
          csv_(text_, DelimiterOf(options)),
          coder_(options, text_.characterSet()),
          takeTitles_(options.header && (options.titlesFromHeader || there.titles == nullptr)) {}

    // Good for one call, as it moves out_, or the refusals, out of the object.
    CardCsv Run();

  private:
    // False when the rows under it cannot be read as cards. Values() does
    // the work; Row() puts its refusals in the order of their columns.
    bool Row(const std::vector<CsvValue>& values, bool isHeader);
    bool Values(const std::vector<CsvValue>& values, bool isHeader);
    void Header(const std::vector<CsvValue>& values);
    void Card(const std::vector<CsvValue>& values);
    FieldTitles Titles(const std::vector<CsvValue>& values);
    // The first column of the header whose name is not its field's title.
    std::optional<std::string> Difference(const std::vector<CsvValue>& values);
    // The value into `width` codes at out; false, and refused, when a
    // character stops it.
    bool Code(const CsvValue& value, int column, std::uint8_t* out, std::size_t width,
              ValueCoding& coding);
    // Every value must be valid, even where no field takes it.
    void CheckUntaken(const std::vector<CsvValue>& values, bool taken);
    void SetSources(const std::vector<int>& chosen);
    const CsvValue* SourceOf(const std::vector<CsvValue>& values, int k) const;
    // The field's column from 1, for messages. It would give 0 for a field without a column, so it
    // is asked only once SourceOf() has found a value.
    int ColumnOf(int k) const { return sources_[static_cast<std::size_t>(k) - 1] + 1; }
    // The next row read the quick way into a new card, when it is plain
    // and the fields take the columns in order; false to read it the
    // general way.
    bool PlainCard();
    void AddEndNotes();
    // A note of how the input is read, said also when it is refused.
    void Explain(std::string note) {
        // Kept twice: out_.notes goes out with a reading that succeeds, explained_ with
        // InputRefused. The copy comes first because the next line moves the note away.
        explained_.push_back(note);
        out_.notes.push_back(std::move(note));
    }

    const TransferOptions& options_;
    const CardsThere& there_;
    CardSink& cards_;
    InputText text_;
    CsvReader csv_;
    ValueCoder coder_;
    const bool takeTitles_;
    std::optional<ColumnList> columns_;
    // The source column of each field, from 0, or kNone; and whether each
    // column is one.
    std::array<int, kFieldCount> sources_{};
    // Only as long as the highest source column needs, so an index must be checked against its
    // size first.
    std::vector<bool> isSource_;
    // Stays 0 without a column list or a header, which turns the check off.
    std::size_t headerWidth_ = 0;  // with columns, no row may be wider
    // Values in the widest row that came through Values(), compared at the end with the largest
    // column number asked for.
    std::size_t widest_ = 0;
    Refusals refused_;
    std::vector<std::string> explained_;
    CardCsv out_;
    std::int64_t cut_ = 0;  // values cut to their fields
    std::string firstCut_;
    std::int64_t replaced_ = 0;  // characters that became their nearest form
    std::string firstReplaced_;
};

void CsvReading::SetSources(const std::vector<int>& chosen) {
    // Filled first, so that fields past the end of the list stay blank. A choice of {2, 0} gives
    // field 1 the third column, field 2 the first and the others none; isSource_ becomes {true,
    // false, true}.
    sources_.fill(kNone);
    std::copy(chosen.begin(), chosen.end(), sources_.begin());
    isSource_.clear();
    for (const int s : sources_) {
        if (s == kNone) continue;
        const auto at = static_cast<std::size_t>(s);
        if (isSource_.size() <= at) isSource_.resize(at + 1);
        isSource_[at] = true;
    }
}

const CsvValue* CsvReading::SourceOf(const std::vector<CsvValue>& values, int k) const {
    const int s = sources_[static_cast<std::size_t>(k) - 1];
    // A row too short for the column counts as having no value there, so short rows are filled
    // with blanks and not refused.
    return s == kNone || static_cast<std::size_t>(s) >= values.size()
               ? nullptr
               : &values[static_cast<std::size_t>(s)];
}

bool CsvReading::Code(const CsvValue& value, int column, std::uint8_t* out, std::size_t width,
                      ValueCoding& coding) {
    // A value longer than `width` still returns true: the caller looks at coding.length, because a
    // long title is noted while a long card value is refused or cut by option.
    coding = coder_.Code(value.text, out, width);
    if (coding.fault != TextFault::None) {
        refused_.Add(
            value.line, column, [&] { return coder_.Fault(coding); }, coder_.Hint(coding));
        return false;
    }
    if (coding.joined) ++out_.joined;
    if (coding.replaced > 0) {
        // Must be tested before the count is raised, since only the first replacement of the whole
        // input is described.
        if (replaced_ == 0)
            firstReplaced_ =
                Where(value.line, column) + ": " + ShownCharacter(coding.firstReplaced) +
                (coding.firstBecame.empty() ? " was left out"
                                            : " became " + ValueCoder::Shown(coding.firstBecame));
        replaced_ += coding.replaced;
    }
    return true;
}

void CsvReading::CheckUntaken(const std::vector<CsvValue>& values, bool taken) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A taken column is left to Code(), which refuses the same fault; checking it here too
        // would report it twice.
        if (taken && i < isSource_.size() && isSource_[i]) continue;
        if (const std::size_t at = NotUtf8At(values[i].text); at > 0) {
            // Filled in by hand so that the message and hint are worded by coder_, as for a value
            // that was coded.
            ValueCoding coding;
            coding.fault = TextFault::InvalidUtf8;
            coding.faultCharacter = at;
            refused_.Add(
                values[i].line, static_cast<int>(i) + 1, [&] { return coder_.Fault(coding); },
                coder_.Hint(coding));
        }
    }
}

FieldTitles CsvReading::Titles(const std::vector<CsvValue>& values) {
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::uint8_t* at = titles.bytes.data() + static_cast<std::size_t>(k - 1) * kTitleWidth;
        const CsvValue* value = SourceOf(values, k);
        ValueCoding coding;
        // EmptyTitleName(k) in the header stands for a field without a title, here and in
        // Difference(), and gives the same blanks as a missing column.
        if (!value || value->text == EmptyTitleName(k)) {
            std::memset(at, ' ', kTitleWidth);
        } else if (Code(*value, ColumnOf(k), at, kTitleWidth, coding) &&
                   coding.length > kTitleWidth) {
            out_.notes.push_back(Where(value->line, ColumnOf(k)) + ": the title " +
                                 ShownText(value->text) + " is cut to " +
                                 std::to_string(kTitleWidth) + " characters");
        }
    }
    return titles;
}

std::optional<std::string> CsvReading::Difference(const std::vector<CsvValue>& values) {
    // Fields past the end of a short header are not compared. A header wider than the fields does
    // not get here, as Values() turns it away.
    const std::size_t columns = std::min(values.size(), static_cast<std::size_t>(kFieldCount));
    for (std::size_t i = 0; i < columns; ++i) {
        const int k = static_cast<int>(i) + 1;
        const std::string stored = there_.titles->Title(k);
        const std::string_view title = TrimStored(stored);
        const CsvValue& value = values[i];
        bool same = false;
        if (value.text == EmptyTitleName(k)) {
            same = title.empty();
        } else {
            std::uint8_t coded[kTitleWidth];
            // Coded by coder_ directly and not by Code(), so that a name that cannot be coded is
            // merely a difference, and nothing is refused or counted for a header that is only
            // compared.
            const ValueCoding coding = coder_.Code(value.text, coded, kTitleWidth);
            same = coding.fault == TextFault::None &&
                   TrimStored(std::string_view(reinterpret_cast<const char*>(coded),
                                               kTitleWidth)) == title;
        }
        if (same) continue;
        std::string titleText;
        AppendStoredAsText(titleText, title);
        const std::string n = std::to_string(k);
        return "the header differs from the titles: column " + n + " is " + ShownText(value.text) +
               ", field " + n +
               (title.empty() ? " has no title" : " is titled " + ShownText(titleText)) +
               " (--columns takes the columns in another order; --no-header reads the first "
               "row as a card)";
    }
    return std::nullopt;
}

void CsvReading::Header(const std::vector<CsvValue>& values) {
    // Comes before the titles, which are looked up through the sources set here. Until now
    // sources_ held each field's own column.
    if (columns_) {
        std::vector<std::string> names;
        for (const CsvValue& v : values) names.emplace_back(v.text);
        SetSources(columns_->Resolve({names, "column", "in the header"}));
        headerWidth_ = values.size();
    }
    if (takeTitles_) {
        out_.titles = Titles(values);
    } else if (!columns_ && there_.titles) {
        if (auto difference = Difference(values)) Explain(std::move(*difference));
    }
    // When the titles are not taken, nothing above has refused bad UTF-8, so every column is
    // checked.
    CheckUntaken(values, takeTitles_);
}

void CsvReading::Card(const std::vector<CsvValue>& values) {
    // The record stays in the sink and is counted below even when a value in it is refused. The
    // numbering then still follows the rows, and Run() throws in the end.
    std::uint8_t* card = cards_.Add();
    for (int k = 1; k <= kFieldCount; ++k) {
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        std::uint8_t* at = card + CardRecord::Offset(k);
        const CsvValue* value = SourceOf(values, k);
        if (!value) {
            std::memset(at, ' ', width);
            continue;
        }
        const int column = ColumnOf(k);
        ValueCoding coding;
        // Past this line the value was coded but is too long: for a width of 30, a length of 30 is
        // done here and 31 goes on to be cut or refused.
        if (!Code(*value, column, at, width, coding) || coding.length <= width) continue;
        if (options_.truncate) {
            // The old count is tested, so the place is kept for the first cut only.
            if (cut_++ == 0) firstCut_ = Where(value->line, column);
            continue;
        }
        refused_.Add(value->line, column, [&] {
            return std::to_string(coding.length) + " characters, more than " +
                   (column == k ? std::string("the field's ")
                                : "field " + std::to_string(k) + "'s ") +
                   std::to_string(width) + " (--truncate cuts them)";
        });
    }
    ++out_.cards;
}

bool CsvReading::Row(const std::vector<CsvValue>& values, bool isHeader) {
    // Card() goes by fields, not columns: with the columns 3 and 1 chosen, a fault in column 3 is
    // added before one in column 1. Sorting starts at the mark so that refusals of earlier rows
    // keep their place.
    const std::size_t mark = refused_.kept().size();
    const bool more = Values(values, isHeader);
    refused_.SortSince(mark);
    return more;
}

bool CsvReading::Values(const std::vector<CsvValue>& values, bool isHeader) {
    if (!columns_) {
        if (values.size() > static_cast<std::size_t>(kFieldCount)) {
            // values[kFieldCount] is the first value without a field, hence its column number of
            // kFieldCount + 1.
            refused_.Add(values[kFieldCount].line, kFieldCount + 1, [&] {
                return std::to_string(values.size()) + " columns, more than the " +
                       std::to_string(kFieldCount) +
                       " fields of a card (--columns chooses the ones to take)";
            });
            // A header this wide ends the reading. A card row this wide is refused too but goes on
            // to Card(), so that its other faults are found in the same run.
            if (isHeader) return false;
        }
    } else if (headerWidth_ > 0 && values.size() > headerWidth_) {
        // headerWidth_ is set in Header(), after this point, so the header is not measured against
        // itself.
        refused_.Add(values[headerWidth_].line, static_cast<int>(headerWidth_) + 1, [&] {
            return std::to_string(values.size()) + " columns, more than the " +
                   std::to_string(headerWidth_) + " of the header";
        });
    }
    // Rows read by PlainCard() are missing from this, which does no harm: the figure matters only
    // with a column list, and then no row goes the quick way.
    widest_ = std::max(widest_, values.size());
    if (isHeader) {
        Header(values);
    } else {
        // Without a list each column up to kFieldCount is the source of a field and gets checked
        // as it is coded.
        if (columns_) CheckUntaken(values, true);
        Card(values);
    }
    return true;
}

bool CsvReading::PlainCard() {
    // A plain row's longest form is well under this: a longer one, or one
    // cut by the end of what is read ahead, goes the general way.
    constexpr std::size_t kAhead = 4096;
    const std::string_view ahead = csv_.Ahead(kAhead);
    // The record is added before the row is known to be plain, so a result of 0 must be followed
    // by DropLast(), or a stray card would stay in the sink.
    const std::size_t used = ReadPlainCardRow(ahead, csv_.delimiter(), cards_.Add());
    if (used == 0) {
        cards_.DropLast();
        return false;
    }
    // The input moves on only here; after a refusal above, Next() reads the same row from its
    // start.
    csv_.PassRow(used);
    ++out_.cards;
    return true;
}

void CsvReading::AddEndNotes() {
    std::vector<std::string>& notes = out_.notes;
    if (const std::int64_t rows = csv_.rowsOfDelimiters(); rows > 0)
        notes.push_back(Counted(rows, "row", "rows") + " of only delimiters " +
                        (rows == 1 ? "was" : "were") + " passed over");
    AddValueNotes(notes, cut_, firstCut_, replaced_, firstReplaced_);
}

CardCsv CsvReading::Run() {
    if (options_.columns) {
        columns_ = ColumnList::Parse(*options_.columns);
        CheckList(*columns_, options_.header);
    }
    std::vector<int> identity(kFieldCount);
    for (int k = 0; k < kFieldCount; ++k) identity[static_cast<std::size_t>(k)] = k;
    // With both a list and a header this is provisional: Header() sets the sources again once the
    // names can be resolved.
    SetSources(columns_ && !options_.header ? columns_->Numbers() : identity);

    // Rows after the first may go the quick way where every field takes
    // its own column and the delimiter is one byte of ASCII.
    const char delimiter = options_.delimiter.value_or(',');
    // Where the header row chooses the delimiter, the comma is tested in its place; the semicolon
    // and the tab, the choices told apart below, would pass as well.
    const bool plainRows =
        !columns_ &&
        (delimiter == '\t' || byte_words::PrintableAscii(static_cast<std::uint8_t>(delimiter)));
    std::vector<CsvValue> values;
    bool first = true;
    try {
        for (;;) {
            // The first row goes the general way, as it may be the header or choose the delimiter.
            // PlainCard() does not look at the limit, so with 32760 cards there and 7 read the
            // next row is left to the check below, which refuses number 32768.
            if (!first && plainRows && there_.count + out_.cards < kMaxRecordNumber && PlainCard())
                continue;
            if (!csv_.Next(values)) break;
            if (first && csv_.delimiterChosen())
                Explain("line " + std::to_string(values[0].line) +
                        (csv_.delimiter() == ';'
                             ? " holds semicolons and no comma: the columns are taken as separated "
                               "by \";\""
                             : " holds tabs and no comma: the columns are taken as separated by "
                               "tabs") +
                        " (--delimiter gives another)");
            const bool isHeader = first && options_.header;
            first = false;
            // Refused at the first card too many, so that the input is read
            // no further than the limit, however long it is.
            const int number = there_.count + out_.cards + 1;
            // A header is let through even when the directory is full, since it adds no card.
            if (!isHeader && number > kMaxRecordNumber) {
                refused_.Add(values[0].line, 0, [&] {
                    return "the cards would number " + std::to_string(number) +
                           ", past the limit of " + std::to_string(kMaxRecordNumber);
                });
                break;
            }
            if (!Row(values, isHeader)) break;
        }
    } catch (CsvError& e) {  // a broken quote: what follows cannot be told apart
        refused_.Add(std::move(e));
    }
    // Asked only when nothing was refused and a row was read. One row wide enough will do: columns
    // 2 and 5 pass if a single row has five values, and throw if the widest has four.
    if (refused_.empty() && columns_ && !options_.header && widest_ > 0 &&
        static_cast<std::size_t>(columns_->LargestNumber()) > widest_)
        throw ColumnError{"column " + std::to_string(columns_->LargestNumber()) +
                          " is past the last column, " + std::to_string(widest_)};
    if (!refused_.empty()) throw InputRefused{std::move(refused_), std::move(explained_)};
    AddEndNotes();
    // out_ is a member, so without the move it would be copied.
    return std::move(out_);
}

}  // namespace

CardCsv ReadCardCsv(ByteSource& input, const TransferOptions& options, const CardsThere& there,
                    CardSink& cards) {
    CsvReading reader(input, options, there, cards);
    return reader.Run();
}

}  // namespace tabulon::cli
