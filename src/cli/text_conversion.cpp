#include "cli/text_conversion.hpp"

#include <iconv.h>

#include <cerrno>

#include "cli/character_set.hpp"
#include "cli/vcard.hpp"

namespace tabulon::cli {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

}  // namespace

bool IsUtf8Name(std::string_view charset) {
    return EqualIgnoringCase(charset, "UTF-8") || EqualIgnoringCase(charset, "UTF8");
}

std::optional<std::string> ConvertedText(std::string_view bytes, const std::string& charset,
                                         bool cut) {
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == kNoConverter) return std::nullopt;
    std::string out;
    // Room for the longest UTF-8 form of every byte, and for a mark each.
    std::string block(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        char* to = block.data();
        std::size_t room = block.size();
        const std::size_t done = iconv(cd, &in, &left, &to, &room);
        const int err = errno;
        out.append(block.data(), static_cast<std::size_t>(to - block.data()));
        if (done != kFailed || err == E2BIG) continue;
        if (err == EINVAL && cut) break;  // a character cut short by the value's cut
        out += kNotValidMark;
        ++in;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* to = block.data();
    std::size_t room = block.size();
    iconv(cd, nullptr, nullptr, &to, &room);  // the end of a shift state
    out.append(block.data(), static_cast<std::size_t>(to - block.data()));
    iconv_close(cd);
    return out;
}

}  // namespace tabulon::cli
