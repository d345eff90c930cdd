/*
 * Decides whether input is vCard, from the file name's ending or from the first bytes.
 * LookaheadSource keeps what Start peeks at, and ReadSome hands it out again before reading on, so
 * the reader chosen afterwards still gets the input from its first byte. Start has to be called
 * before the first read to fetch anything.
 */
#include "cli/input_format.hpp"

#include <algorithm>
#include <cstring>

#include "cli/vcard.hpp"

namespace tabulon::cli {
namespace {

// Enough for a byte-order mark, a few blank lines and BEGIN:VCARD.
constexpr std::size_t kLookahead = 256;
constexpr std::string_view kBegin = "BEGIN:VCARD";

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && EqualIgnoringCase(s.substr(s.size() - end.size()), end);
}

}  // namespace

bool IsVcardName(std::string_view file) {
    return EndsWith(file, ".vcf") || EndsWith(file, ".vcard");
}

std::string_view LookaheadSource::Start(std::size_t n) {
    // One Read may give fewer bytes than asked, so this repeats until n are held or the input
    // ends.
    while (start_.size() < n && !reading_) {
        const std::size_t had = start_.size();
        start_.resize(n);
        const std::size_t got = source_.Read(start_.data() + had, n - had);
        start_.resize(had + got);
        if (got == 0) break;
    }
    return start_;
}

std::size_t LookaheadSource::ReadSome(char* buf, std::size_t n) {
    reading_ = true;
    if (given_ < start_.size()) {
        const std::size_t k = std::min(n, start_.size() - given_);
        std::memcpy(buf, start_.data() + given_, k);
        given_ += k;
        return k;
    }
    return source_.Read(buf, n);
}

bool StartsAsVcard(LookaheadSource& input) {
    std::string text;
    // Dropping zero bytes lets UTF-16 text match too: B 0 E 0 becomes BE.
    for (const char c : input.Start(kLookahead))
        if (c != '\0') text += c;
    std::string_view start = text;
    if (start.substr(0, 3) == "\xEF\xBB\xBF") start.remove_prefix(3);
    if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF")
        start.remove_prefix(2);
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    // Empty or wholly blank input does not count as vCard.
    if (first == std::string_view::npos) return false;
    start.remove_prefix(first);
    return start.size() >= kBegin.size() &&
           EqualIgnoringCase(start.substr(0, kBegin.size()), kBegin);
}

}  // namespace tabulon::cli
