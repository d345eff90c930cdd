/*
 * Settles by an input's first two bytes whether it needs converting, then serves it from its
 * beginning: reads go through the converter when there is a character set, else straight to Rest,
 * which gives those two bytes back before it reads on.
 */
#include "cli/input_text.hpp"

#include <algorithm>

namespace tabulon::cli {
namespace {

std::string Head(ByteSource& raw) {
    char head[2];
    std::size_t got = 0;
    while (got < sizeof head) {
        const std::size_t n = raw.Read(head + got, sizeof head - got);
        if (n == 0) break;
        got += n;
    }
    return std::string(head, got);
}

}  // namespace

InputText::InputText(ByteSource& raw, const std::string& encoding) : characterSet_(encoding) {
    std::string head = Head(raw);
    if (characterSet_.empty() && (head == "\xFF\xFE" || head == "\xFE\xFF"))
        characterSet_ = "UTF-16";  // which takes the mark for its byte order
    // Built before converted_, which reads through it and so still sees the mark.
    rest_.emplace(raw, std::move(head));
    if (!characterSet_.empty()) converted_.emplace(*rest_, characterSet_);
}

std::size_t InputText::ReadSome(char* buf, std::size_t n) {
    return converted_ ? converted_->Read(buf, n) : rest_->Read(buf, n);
}

std::size_t InputText::Rest::ReadSome(char* buf, std::size_t n) {
    if (head_.empty()) return raw_.Read(buf, n);
    const std::size_t k = std::min(n, head_.size());
    head_.copy(buf, k);
    head_.erase(0, k);
    return k;
}

}  // namespace tabulon::cli
