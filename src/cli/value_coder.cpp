/*
 * Codes a UTF-8 value into code page 437 for a field of limited room, and words what stood in the
 * way. Code composes the value, then goes through it until its end or the first fault, filling a
 * ValueCoding that Fault and Hint later turn into a message. The composing buffer and the
 * nearest-form converter stay in the object between calls, so a ValueCoder works on one value at a
 * time.
 */
#include "cli/value_coder.hpp"

#include <uninorm.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/byte_words.hpp"
#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "cli/shown_text.hpp"

namespace tabulon::cli {
namespace {

// Below U+0300 every character is its own composed form and none joins the
// one before it: a text of only such characters needs no composing.
constexpr char32_t kFirstCombining = 0x300;

// A control stands for no letter: it has no nearest form to give.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

// An empty characterSet stands for input that is UTF-8 itself; a name given here appears in
// Fault's message and silences Hint.
ValueCoder::ValueCoder(const TransferOptions& options, std::string characterSet)
    : joinLines_(options.joinLines),
      transliterate_(options.transliterate),
      characterSet_(std::move(characterSet)) {}

Transliterator& ValueCoder::Nearest() {
    // Opened when a character first needs a nearest form, then kept; values that never need one
    // cost no converter.
    if (!nearest_) nearest_.emplace();
    return *nearest_;
}

// The result views either the argument or composed_, so it holds only while the value lives and
// until the next call. Composing matters because "e" followed by U+0301 becomes é, which the code
// page has, while the mark alone has no code there.
std::string_view ValueCoder::Composed(std::string_view utf8) {
    // Every character from U+0300 on starts with a byte from 0xCC on: a
    // value without one is as it is, whether it is UTF-8 or not (the
    // coding finds where it is not).
    bool late = false;
    for (const char byte : utf8) late = late || static_cast<unsigned char>(byte) >= 0xCC;
    if (!late) return utf8;
    bool needed = false;
    // This pass also makes sure that the whole value is UTF-8 before u8_normalize gets it.
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) return utf8;  // not UTF-8: the coding finds where
        needed = needed || c >= kFirstCombining;
        i += len;
    }
    if (!needed) return utf8;
    // The buffer only needs to grow when it is short: a value of 40 bytes makes it 96, which then
    // serves values up to 80 bytes.
    if (composed_.size() < utf8.size() + 16) composed_.resize(utf8.size() * 2 + 16);
    std::size_t length = composed_.size();
    std::uint8_t* got =
        u8_normalize(UNINORM_NFC, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(),
                     composed_.data(), &length);
    if (got == nullptr) return utf8;  // out of memory: as it is
    // When the result does not fit the buffer, the library returns memory of its own, which is
    // copied and freed here.
    if (got != composed_.data()) {
        composed_.assign(got, got + length);
        std::free(got);
    }
    return {reinterpret_cast<const char*>(composed_.data()), length};
}

// Writes at most room codes to out, while coding.length counts all that the value needs; a length
// above room tells the caller that it does not fit. On a fault the codes before it are already in
// out, and length covers only those.
ValueCoding ValueCoder::Code(std::string_view value, std::uint8_t* out, std::size_t room) {
    // Blanks first, so that a short value leaves its field padded: "AB" in a room of 5 ends with
    // three blanks.
    if (room > 0) std::memset(out, ' ', room);
    const std::string_view utf8 = Composed(value);
    ValueCoding coding;
    std::size_t& n = coding.length;
    // Twelve codes for a room of 10 write ten and give length 12.
    const auto put = [&](std::uint8_t code) {
        if (n < room) out[n] = code;
        ++n;
    };
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        // Eight bytes at once only while all eight fit in out as well. With a room of 10 the
        // second eight would end at 16, so they go singly through put, which stops writing at the
        // room's end.
        if (i + 8 <= utf8.size() && n + 8 <= room &&
            byte_words::AllPrintableAscii(byte_words::Load(utf8.data() + i))) {
            std::memcpy(out + n, utf8.data() + i, 8);  // eight that stand for themselves
            n += 8;
            i += 8;
            characters += 7;  // and one more as the loop goes round
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(utf8[i]);
        if (byte_words::PrintableAscii(byte)) {  // itself
            put(byte);
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            coding.fault = TextFault::InvalidUtf8;
        } else if ((c == '\r' || c == '\n') && joinLines_) {
            put(' ');
            // CR LF is one break: "a\r\nb" becomes "a b", and the pair counts as one character in
            // the positions.
            i += c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
            coding.joined = true;
            continue;
        } else if (c == '\r' || c == '\n') {
            // Breaks are dealt with before the code page is asked, so that they get this fault and
            // its own message.
            coding.fault = TextFault::LineBreak;
        } else if (const auto code = cp437::FromUnicode(c)) {
            put(*code);
            i += len;
            continue;
        } else if (transliterate_ && !IsControl(c)) {
            const std::string form = Nearest().Nearest(c);
            // One character may take several codes, as "EUR" for the euro sign, or none at all; it
            // counts as replaced either way.
            for (const char f : form) put(static_cast<std::uint8_t>(f));
            // Only the first replacement is remembered in full, for the note that names it; the
            // rest are counted.
            if (coding.replaced++ == 0) {
                coding.firstReplacedAt = characters + 1;
                coding.firstReplaced = c;
                coding.firstBecame = form;
            }
            i += len;
            continue;
        } else {
            coding.fault = TextFault::NoCodePageForm;
        }
        // characters counts those already passed, so the first has position 1. Positions are in
        // characters of the composed value, not bytes: in "éx" the x is 2.
        coding.faultCharacter = characters + 1;
        coding.faultCode = c;
        return coding;
    }
    return coding;
}

// Gives the message for a coding that stopped, and an empty string for one without a fault.
std::string ValueCoder::Fault(const ValueCoding& coding) {
    const std::string at = " (character " + std::to_string(coding.faultCharacter) + ")";
    const char32_t c = coding.faultCode;
    switch (coding.fault) {
        case TextFault::InvalidUtf8:
            return "not valid " + (characterSet_.empty() ? "UTF-8" : characterSet_) + at;
        case TextFault::LineBreak:
            return "a line break inside a value (--join-lines makes it a blank)";
        case TextFault::NoCodePageForm: {
            std::string out = ShownCharacter(c) + at + " has no code page 437 form";
            if (!IsControl(c)) {
                // Asked even when the option is off, to show the user what it would put there.
                const std::string form = Nearest().Nearest(c);
                out += form.empty() ? " (--transliterate leaves it out)"
                                    : " (--transliterate makes it " + Shown(form) + ")";
            }
            return out;
        }
        case TextFault::None:
            break;
    }
    return "";
}

// The words are literals, so the view outlives the coding, as Refusals needs of the hints it
// keeps. They start with their own separator because they are appended to a finished line.
std::string_view ValueCoder::Hint(const ValueCoding& coding) const {
    // With a character set already named, advice to name one would not help.
    if (!characterSet_.empty()) return "";
    if (coding.fault == TextFault::InvalidUtf8)
        return "; if the file is not UTF-8, name its character set with --encoding (such as "
               "windows-1252)";
    // UTF-16 read as UTF-8 holds a NUL beside each ASCII letter.
    if (coding.fault == TextFault::NoCodePageForm && coding.faultCode == 0)
        return " (if the input is UTF-16, --encoding UTF-16LE or UTF-16BE reads it)";
    return "";
}

// The codes are turned back into Unicode before quoting, since ShownText reads UTF-8 and a code
// from 128 on is not that by itself.
std::string ValueCoder::Shown(std::string_view codes) {
    std::string text;
    for (const char code : codes)
        AppendUtf8(text, cp437::TextCharacter(static_cast<std::uint8_t>(code)));
    return ShownText(text);
}

// A count of 0 adds no note, and its place is then not used; cuts come before replacements.
void AddValueNotes(std::vector<std::string>& notes, std::int64_t cut, const std::string& firstCut,
                   std::int64_t replaced, const std::string& firstReplaced) {
    if (cut == 1) notes.push_back("1 value longer than its field was cut to fit, at " + firstCut);
    if (cut > 1)
        notes.push_back(std::to_string(cut) +
                        " values longer than their fields were cut to fit, the first at " +
                        firstCut);
    if (replaced == 1)
        notes.push_back("1 character without a code page 437 form became its nearest, at " +
                        firstReplaced);
    if (replaced > 1)
        notes.push_back(std::to_string(replaced) +
                        " characters without a code page 437 form became their nearest, the "
                        "first at " +
                        firstReplaced);
}

}  // namespace tabulon::cli
