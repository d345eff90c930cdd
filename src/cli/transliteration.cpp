#include "cli/transliteration.hpp"

#include <locale.h>

#include <cerrno>

#include "base/utf8.hpp"

namespace tabulon::cli {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// C.UTF-8's character classes and transliteration tables, made once and
// kept for the program's life; 0 where there is no such locale.
locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

// Where iconv's tables differ from the forms people expect of a word
// processor's punctuation: the em dash is a dash, not two, and the low
// quotes that open a German quotation are quotes, not commas.
const char* Override(char32_t c) {
    switch (c) {
        case 0x2014:
            return "-";
        case 0x201A:
            return "'";
        case 0x201E:
            return "\"";
        default:
            return nullptr;
    }
}

}  // namespace

TransliterationLocale::TransliterationLocale()
    : previous_(Utf8Locale() ? uselocale(Utf8Locale()) : nullptr) {}

TransliterationLocale::~TransliterationLocale() {
    if (previous_) uselocale(static_cast<locale_t>(previous_));
}

Transliterator::Transliterator() {
    const TransliterationLocale utf8;
    cd_ = iconv_open("IBM437//TRANSLIT", "UTF-8");
}

Transliterator::~Transliterator() {
    if (cd_ != kNoConverter) iconv_close(cd_);
}

std::string Transliterator::Nearest(char32_t c) {
    if (const char* form = Override(c)) return form;
    if (cd_ == kNoConverter) return "?";
    std::string utf8;
    AppendUtf8(utf8, c);
    char out[32];
    char* in = utf8.data();
    std::size_t left = utf8.size();
    char* to = out;
    std::size_t room = sizeof out;
    const TransliterationLocale locale;
    const std::size_t done = iconv(cd_, &in, &left, &to, &room);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (done == kFailed) return "?";
    std::string form(out, static_cast<std::size_t>(to - out));
    // Codes below 32 and 127 are pictures here, not the controls iconv
    // means by them.
    for (const char byte : form) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) return "?";
    }
    return form;
}

}  // namespace tabulon::cli
