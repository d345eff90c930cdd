#pragma once
// Where import takes its cards from: one reader per input format, which
// reads the whole input and yields every card in the record file's form,
// checked, before anything is written. Everything after it (where the
// cards go, the counter, the titles, the card files replaced) is the same
// for every format.

#include <optional>
#include <string>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/transfer_options.hpp"
#include "store/card_sink.hpp"
#include "store/field_titles.hpp"

namespace tabulon::cli {

struct CardsRead {
    int cards = 0;                      // the cards yielded
    int joined = 0;                     // values whose line breaks were joined
    std::optional<FieldTitles> titles;  // the input's titles, when taken
    std::vector<std::string> notes;     // for standard error, naming where in the input
};

// The card directory as a reader needs it.
struct CardsThere {
    int count = 0;                        // cards there already: they count towards the limit
    const FieldTitles* titles = nullptr;  // its titles; nullptr when none are set, and then
                                          // the input's titles, if it has any, become them
};

class CardReader {
  public:
    // Every reader reads a byte source as import's options say.
    CardReader(ByteSource& bytes, const TransferOptions& options)
        : bytes_(bytes), options_(options) {}
    virtual ~CardReader() = default;
    // Puts every card of the input into `cards`, as it is read. Throws
    // its format's error naming where the input is wrong, the first card
    // past the limit among them (CSV: InputRefused, ColumnError), or
    // CommandFailure when the input cannot be read (and what the sink
    // throws); `cards` then has part of the cards.
    virtual CardsRead Read(CardSink& cards, const CardsThere& there) = 0;
    // Once read: the input held not a byte, as a failed command before a
    // pipe gives. Refused, so that it never replaces every card with none.
    bool InputWasEmpty() const { return bytes_.count() == 0; }

  protected:
    ByteSource& bytes() const { return bytes_; }
    const TransferOptions& options() const { return options_; }

  private:
    ByteSource& bytes_;
    const TransferOptions& options_;
};

}  // namespace tabulon::cli
