#pragma once
// An input as UTF-8 for a reader of cards: as it comes, converted from the
// character set --encoding names, or, without it, from UTF-16 when it starts
// with a UTF-16 byte-order mark (FF FE or FE FF), as a UTF-8 one is passed
// over by the CSV reader.

#include <optional>
#include <string>
#include <utility>

#include "cli/byte_source.hpp"
#include "cli/character_set.hpp"

namespace tabulon::cli {

class InputText : public ByteSource {
  public:
    // Reads the first two bytes of raw. Throws CommandFailure when they
    // cannot be read or the character set is unknown.
    InputText(ByteSource& raw, const std::string& encoding);

    // The character set it is converted from; "" for UTF-8.
    const std::string& characterSet() const { return characterSet_; }

  private:
    // The bytes read ahead, then the rest of raw.
    class Rest : public ByteSource {
      public:
        Rest(ByteSource& raw, std::string head) : raw_(raw), head_(std::move(head)) {}

      private:
        std::size_t ReadSome(char* buf, std::size_t n) override;
        ByteSource& raw_;
        std::string head_;
    };

    std::size_t ReadSome(char* buf, std::size_t n) override;

    std::string characterSet_;
    std::optional<Rest> rest_;
    std::optional<ConvertedSource> converted_;
};

}  // namespace tabulon::cli
