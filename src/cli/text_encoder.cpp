/*
 * Converts UTF-8 pieces through one iconv descriptor, which carries the shift state from each
 * Append to the next until Finish writes out its end. The pieces must therefore come in order.
 * C.UTF-8 is the thread's locale both while the descriptor is opened and while it converts.
 */
#include "cli/text_encoder.hpp"

#include <cerrno>

#include "base/utf8.hpp"
#include "cli/command_failure.hpp"
#include "cli/transliteration.hpp"

namespace tabulon::cli {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

iconv_t Open(const std::string& name, bool transliterate) {
    // Named, so that it lives until iconv_open has returned; a temporary would restore the user's
    // locale before that.
    const TransliterationLocale utf8;
    return iconv_open((transliterate ? name + "//TRANSLIT" : name).c_str(), "UTF-8");
}

}  // namespace

TextEncoder::TextEncoder(const std::string& name, bool transliterate)
    : cd_(Open(name, transliterate)), transliterate_(transliterate) {
    // A constructor that throws has no destructor run after it, so iconv_close never gets the
    // invalid descriptor.
    if (cd_ == kNoConverter) throw CommandFailure{"unknown character set '" + name + "'"};
}

TextEncoder::~TextEncoder() {
    iconv_close(cd_);
}

std::size_t TextEncoder::Append(std::string& out, std::string_view utf8) {
    char* in = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    const TransliterationLocale locale;
    while (left > 0) {
        const std::size_t mark = out.size();
        // Four bytes for each byte left, and 16 for a mark or shift sequence; the unused part is
        // cut off again below.
        out.resize(mark + left * 4 + 16);
        char* to = out.data() + mark;
        std::size_t room = out.size() - mark;
        const std::size_t done = iconv(cd_, &in, &left, &to, &room);
        // Saved at once, before a later call can change errno.
        const int err = errno;
        out.resize(static_cast<std::size_t>(to - out.data()));
        if (done != kFailed) {
            replaced_ += done;  // the conversions that are not exact
            continue;
        }
        // Out of room only: in and left stand after what was converted, and the next round makes
        // new room.
        if (err == E2BIG) continue;
        const auto at = static_cast<std::size_t>(in - utf8.data());
        // What was converted before this character stays in out.
        if (!transliterate_) return at;
        // No nearest form at all, where the tables give none: a question mark.
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, at, c);
        in += len > 0 ? len : 1;
        left -= len > 0 ? len : 1;
        ++replaced_;
        // The question mark goes through the converter too, to come out in the target's own form.
        // The test ends the recursion for a set that lacks even that.
        if (utf8 != "?") Append(out, "?");
    }
    return kAll;
}

void TextEncoder::Finish(std::string& out) {
    char end[16];
    char* to = end;
    std::size_t room = sizeof end;
    // A set without shift states has nothing to add here.
    if (iconv(cd_, nullptr, nullptr, &to, &room) != kFailed)
        out.append(end, static_cast<std::size_t>(to - end));
}

}  // namespace tabulon::cli
