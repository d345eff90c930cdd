#pragma once
// UTF-8 text into another character set by iconv(3), for export: piece by
// piece as it is made, the conversion's state kept between the pieces (a
// byte-order mark goes first only). With transliterate, a character the set
// lacks becomes its nearest form (iconv's "//TRANSLIT", by C.UTF-8's tables).

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::cli {

class TextEncoder {
  public:
    // Throws CommandFailure when the character set is unknown.
    TextEncoder(const std::string& name, bool transliterate);
    ~TextEncoder();
    TextEncoder(const TextEncoder&) = delete;
    TextEncoder& operator=(const TextEncoder&) = delete;

    static constexpr std::size_t kAll = std::string_view::npos;

    // Appends utf8 in the character set: kAll, or where in utf8 the first
    // character the set lacks starts (never with transliterate); what
    // follows it is left out then.
    std::size_t Append(std::string& out, std::string_view utf8);
    // The end of a shift state, after the last piece.
    void Finish(std::string& out);
    // How many characters became their nearest form so far.
    std::size_t replaced() const { return replaced_; }

  private:
    iconv_t cd_;
    bool transliterate_;
    std::size_t replaced_ = 0;
};

}  // namespace tabulon::cli
