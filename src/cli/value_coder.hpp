#pragma once
// One value of an input as the code page 437 codes of a field, for every
// reader of cards: its letters composed first (NFC: macOS and some web forms
// write an accent apart from its letter), then each character looked up in
// code page 437, and with --transliterate one that has no form there
// replaced by its nearest (iconv's transliteration, a character at a time,
// so that it never touches the input's structure). What stops a value is
// put into words that name a hidden character instead of carrying it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/transfer_options.hpp"
#include "cli/transliteration.hpp"

namespace tabulon::cli {

enum class TextFault { None, InvalidUtf8, LineBreak, NoCodePageForm };

struct ValueCoding {
    std::size_t length = 0;             // codes in the field's form, past its width too
    TextFault fault = TextFault::None;  // why the value has no code page 437 form
    std::size_t faultCharacter = 0;     // 1-based character where the fault lies
    char32_t faultCode = 0;             // the character there, when it is UTF-8
    bool joined = false;                // a line break became a blank
    int replaced = 0;                   // characters that became their nearest form
    std::size_t firstReplacedAt = 0;    // 1-based character of the first of them
    char32_t firstReplaced = 0;         // that character
    std::string firstBecame;            // and the codes it became
};

class ValueCoder {
  public:
    // Uses options.joinLines and options.transliterate. characterSet: the
    // one the text was converted from, for the words of invalid input; ""
    // for UTF-8.
    ValueCoder(const TransferOptions& options, std::string characterSet);

    // The value into out[0, room), filled with blanks first; codes past the
    // room are only counted. Stops at the first character that has no form.
    ValueCoding Code(std::string_view utf8, std::uint8_t* out, std::size_t room);

    // What stops the value, for a message after its place: "\"€\"
    // (character 2) has no code page 437 form (--transliterate makes it
    // \"EUR\")".
    std::string Fault(const ValueCoding& coding);
    // Words to add where the cause is likely elsewhere (another character
    // set than UTF-8, UTF-16 without its byte-order mark), once for an
    // input; "" for none.
    std::string_view Hint(const ValueCoding& coding) const;

    // The codes of a field as text for a message, in quotes.
    static std::string Shown(std::string_view codes);

  private:
    // The text composed (NFC) into composed_, when it needs to be.
    std::string_view Composed(std::string_view utf8);
    // The transliterator, opened when first asked for: opening iconv's and
    // the locale's tables costs every import time that most never use.
    Transliterator& Nearest();

    bool joinLines_;
    bool transliterate_;
    std::string characterSet_;
    std::optional<Transliterator> nearest_;
    std::vector<std::uint8_t> composed_;
};

// The notes of what a reader made of the values on the way, for standard
// error: how many were cut to their fields and how many characters became
// their nearest form, each with the place of the first.
void AddValueNotes(std::vector<std::string>& notes, std::int64_t cut, const std::string& firstCut,
                   std::int64_t replaced, const std::string& firstReplaced);

}  // namespace tabulon::cli
