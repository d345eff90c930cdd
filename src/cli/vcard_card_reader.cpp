/*
 * Turns a vCard input into fixed-width card records, or into one refusal that lists what was
 * wrong. Run checks the options, builds the mapping, codes the titles when they are wanted, then
 * pulls one vCard at a time; Card places its mapped values in the record and Code turns each into
 * code page bytes. Faults in values gather in refused_ while reading goes on, and are thrown
 * together at the end. Counts and notes gather beside them and are returned only when nothing was
 * refused.
 */
#include "cli/vcard_card_reader.hpp"

#include <cstring>
#include <optional>

#include "cli/column_list.hpp"
#include "cli/command_failure.hpp"
#include "cli/input_text.hpp"
#include "cli/refusals.hpp"
#include "cli/shown_text.hpp"
#include "cli/value_coder.hpp"
#include "cli/vcard_mapping.hpp"
#include "cli/vcard_reader.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {
namespace {

// vCard notes are lines of text: their breaks become blanks, as
// --join-lines makes them in CSV.
TransferOptions WithLinesJoined(const TransferOptions& options) {
    TransferOptions joined = options;
    joined.joinLines = true;
    return joined;
}

// Where a value is, for the notes: "line 4 (NOTE)".
std::string Where(const VcardValue& value) {
    return "line " + std::to_string(value.line) + " (" + value.property + ")";
}

// The state of one run over one input. Its counters are never reset and Run moves the result out,
// so an object serves a single call of Run.
class VcardReading {
  public:
    VcardReading(ByteSource& input, const TransferOptions& options, const CardsThere& there,
                 CardSink& cards)
        : options_(options),
          there_(there),
          cards_(cards),
          text_(input, options.encoding),
          joined_(WithLinesJoined(options)),
          coder_(joined_, text_.characterSet()),
          takeTitles_(options.titlesFromHeader || there.titles == nullptr) {}

    CardsRead Run();

  private:
    void Card(const FieldValues& fields);
    // The value into `width` codes at out; false, and refused, when a
    // character stops it.
    bool Code(const VcardValue& value, std::uint8_t* out, std::size_t width, ValueCoding& coding);
    FieldTitles Titles();
    void AddEndNotes();

    const TransferOptions& options_;
    const CardsThere& there_;
    CardSink& cards_;
    InputText text_;
    const TransferOptions joined_;
    // Built from joined_ and text_'s character set, so it must stay declared after both: members
    // are initialised in the order of declaration, not of the constructor's list.
    ValueCoder coder_;
    const bool takeTitles_;
    Refusals refused_;
    CardsRead out_;
    std::int64_t cut_ = 0;  // values cut to their fields
    std::string firstCut_;
    std::int64_t replaced_ = 0;  // characters that became their nearest form
    std::string firstReplaced_;
};

bool VcardReading::Code(const VcardValue& value, std::uint8_t* out, std::size_t width,
                        ValueCoding& coding) {
    coding = coder_.Code(value.text, out, width);
    if (coding.fault != TextFault::None) {
        // A value's own CHARSET is what its bytes were not valid in.
        const bool own = coding.fault == TextFault::InvalidUtf8 && !value.charset.empty();
        refused_.Add(
            value.line, 0,
            [&] {
                return value.property + ": " +
                       (own ? "not valid CHARSET=" + value.charset + " (character " +
                                  std::to_string(coding.faultCharacter) + ")"
                            : coder_.Fault(coding));
            },
            own ? std::string_view() : coder_.Hint(coding));
        return false;
    }
    if (coding.joined) ++out_.joined;
    if (coding.replaced > 0) {
        // Tested before the sum grows, so that only the first replacement of the whole input is
        // described; no codes in its place means that it was left out.
        if (replaced_ == 0)
            firstReplaced_ =
                Where(value) + ": " + ShownCharacter(coding.firstReplaced) +
                (coding.firstBecame.empty() ? " was left out"
                                            : " became " + ValueCoder::Shown(coding.firstBecame));
        replaced_ += coding.replaced;
    }
    return true;
}

void VcardReading::Card(const FieldValues& fields) {
    std::uint8_t* card = cards_.Add();
    for (int k = 1; k <= kFieldCount; ++k) {
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        std::uint8_t* at = card + CardRecord::Offset(k);
        const std::optional<VcardValue>& value = fields[static_cast<std::size_t>(k - 1)];
        if (!value) {
            std::memset(at, ' ', width);
            continue;
        }
        ValueCoding coding;
        // A refused value leaves the loop running, so that one run reports the other fields'
        // faults too.
        if (!Code(*value, at, width, coding)) continue;
        // A value cut while reading counts as too long even if its kept start fits. With a width
        // of 30, 30 codes pass and 31 go on to be cut or refused.
        if (coding.length <= width && !value->cut) continue;
        if (options_.truncate) {
            // The field already holds the first codes up to its width, so what is left is to count
            // the cut and remember the first place.
            if (cut_++ == 0) firstCut_ = Where(*value);
            continue;
        }
        const std::string room = "field " + std::to_string(k) + "'s " + std::to_string(width);
        // For a value cut while reading, coding.length counts the kept start only, so the message
        // gives the kept size instead.
        refused_.Add(value->line, 0, [&] {
            return value->property + ": " +
                   (value->cut ? "more than " + std::to_string(kKeptValueBytes / 1024) +
                                     " KiB, more than " + room + " characters (--truncate cuts it)"
                               : std::to_string(coding.length) + " characters, more than " + room +
                                     " (--truncate cuts them)");
        });
    }
    // Counted even when a value was refused, as Run numbers the next card from it.
    ++out_.cards;
}

FieldTitles VcardReading::Titles() {
    FieldTitles titles;
    const ColumnList* columns = nullptr;
    std::optional<ColumnList> list;
    if (options_.columns) columns = &list.emplace(ColumnList::Parse(*options_.columns));
    for (int k = 1; k <= kFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        std::string name(kAddressCardTitles[i]);
        // Fields past the end of the list get an empty name, hence a blank title: with 3 entries,
        // field 4 has i = 3 and no entry.
        if (columns) name = i < columns->entries().size() ? columns->entries()[i].name : "";
        std::uint8_t* at = titles.bytes.data() + i * kTitleWidth;
        const ValueCoding coding = coder_.Code(name, at, kTitleWidth);
        if (coding.fault != TextFault::None)
            throw ColumnError{ShownText(name) + " cannot be a title: " + coder_.Fault(coding)};
        // A title too long is cut and noted whether or not --truncate is given, where a value
        // would be refused without it.
        if (coding.length > kTitleWidth)
            out_.notes.push_back("the title " + ShownText(name) + " is cut to " +
                                 std::to_string(kTitleWidth) + " characters");
    }
    return titles;
}

void VcardReading::AddEndNotes() {
    std::vector<std::string>& notes = out_.notes;
    AddValueNotes(notes, cut_, firstCut_, replaced_, firstReplaced_);
}

CardsRead VcardReading::Run() {
    if (!options_.header)
        throw CommandFailure{"the input is vCard, which has no header row: --no-header is for CSV"};
    if (options_.delimiter) throw CommandFailure{"the input is vCard: --delimiter is for CSV"};
    // Parsed before the first card is read, so that a wrong column name ends the run before the
    // sink gets a card.
    const VcardMapping mapping = options_.columns
                                     ? VcardMapping::FromList(ColumnList::Parse(*options_.columns))
                                     : VcardMapping();
    if (takeTitles_) out_.titles = Titles();
    VcardReader reader(text_, !text_.characterSet().empty());
    Vcard card;
    try {
        while (reader.Next(card)) {
            // Refused at the first card too many, so that the input is read
            // no further than the limit, however long it is.
            const int number = there_.count + out_.cards + 1;
            // With 10 cards there and 2 read, the next is number 13. A number equal to the limit
            // still passes.
            if (number > kMaxRecordNumber) {
                refused_.Add(card.line, 0, [&] {
                    return "the cards would number " + std::to_string(number) +
                           ", past the limit of " + std::to_string(kMaxRecordNumber);
                });
                break;
            }
            // A card's fields come from properties in any order.
            const std::size_t mark = refused_.kept().size();
            Card(mapping.FieldsOf(card));
            refused_.SortSince(mark);
        }
    } catch (const VcardError& e) {  // what follows cannot be told apart
        // Joins the refusals already gathered instead of replacing them, so the values refused
        // before this point are reported with it.
        refused_.Add(CsvError{e.line, 0, e.message});
    }
    if (!refused_.empty()) throw InputRefused{std::move(refused_), {}};
    AddEndNotes();
    return std::move(out_);
}

}  // namespace

CardsRead VcardCardReader::Read(CardSink& cards, const CardsThere& there) {
    VcardReading reading(bytes(), options(), there, cards);
    return reading.Run();
}

}  // namespace tabulon::cli
