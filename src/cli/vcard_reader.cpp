/*
 * Turns a stream of bytes into vCards, one per call, from a single block of input at a time. Next
 * reads a head up to its colon, parses it, decides from it whether the value is to be kept, then
 * reads the value and makes a property of it. Beneath, Peek and Get serve raw bytes and NextInLine
 * joins them into logical lines without folds. These steps share the position, the line count and
 * the previous byte, so a head's value has to be read before the next head.
 */
#include "cli/vcard_reader.hpp"

#include <algorithm>
#include <optional>

#include "cli/quoted_printable.hpp"
#include "cli/shown_text.hpp"
#include "cli/text_conversion.hpp"
#include "cli/vcard_date.hpp"
#include "cli/vcard_escapes.hpp"

namespace tabulon::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;
// Bytes over this are read but not stored, and ParseHead refuses such a head. A long line of
// base64, which ends without a colon, is passed over without reaching that check.
constexpr std::size_t kHeadLimit = 4096;
// Negative, so that none of these marks can equal a byte, which Peek gives as 0 to 255.
constexpr int kEnd = -1;  // of the input
constexpr int kLineEnd = -2;
constexpr int kSoftBreak = -3;
// What a property costs besides its value, counted towards kKeptCardBytes,
// so that a vCard of very many short properties is bounded too.
constexpr std::size_t kPropertyCost = 128;

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool IsStructured(std::string_view name) {
    return name == "N" || name == "ADR" || name == "ORG";
}

// Pictures, sounds and keys: binary, whatever their encoding says.
bool IsBinary(std::string_view name) {
    return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// Cut at each `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view s, char separator) {
    // The parts point into `s`. There is at least one, even for empty text, so ParseHead can take
    // parts[0] without asking. A quote left open makes the rest of the text one part.
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        if (s[i] == separator && !quoted) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

// A parameter's values: TYPE=a,b and TYPE="a,b" alike.
std::vector<std::string> ParameterValues(std::string_view value) {
    // The quotes go first, so that commas inside them separate values too. The pieces are views
    // into `unquoted` and are copied before it goes away.
    std::string unquoted;
    for (const char c : value)
        if (c != '"') unquoted += c;
    std::vector<std::string> values;
    for (const std::string_view v : SplitOutsideQuotes(unquoted, ','))
        if (!Trimmed(v).empty()) values.emplace_back(Trimmed(v));
    return values;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A tel: or mailto: URI as the number or address it names.
std::string WithoutScheme(std::string_view value, std::string_view scheme) {
    if (value.size() < scheme.size() || !EqualIgnoringCase(value.substr(0, scheme.size()), scheme))
        return std::string(value);
    std::string plain;
    for (std::size_t i = scheme.size(); i < value.size(); ++i) {
        // Without two hexadecimal digits after it a percent sign stands for itself. %2B gives 2 *
        // 16 + 11 = 43, a plus sign.
        if (value[i] == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            plain += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// UTF-8 cut inside a character loses that character's start.
void DropCutCharacter(std::string& s) {
    // Goes back to the last byte that starts a character and compares the length it announces with
    // the bytes that are there. C3 alone announces 2 and has 1, so it is dropped; C3 A9 is whole
    // and stays. Four steps are enough for the longest form.
    for (std::size_t back = 1; back <= 4 && back <= s.size(); ++back) {
        const auto byte = static_cast<unsigned char>(s[s.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) s.resize(s.size() - back);
        return;
    }
}

// A label of Apple's own, "_$!<Mobile>!$_", as the word it stands for.
std::string LabelType(std::string_view label) {
    // More than eight characters, so that the two marks of four leave something between them: the
    // 14 of the example leave the 6 of Mobile, given as "mobile".
    if (label.size() > 8 && label.substr(0, 4) == "_$!<" &&
        label.substr(label.size() - 4) == ">!$_")
        label = label.substr(4, label.size() - 8);
    return LowerAscii(Trimmed(label));
}

// The labels of the groups (item1.X-ABLabel), as types of the others in them.
void AddGroupLabels(Vcard& card) {
    // Run at END:VCARD, since a label may stand before or after the properties it names. Only
    // their types grow, not the list being walked, so the references stay valid.
    for (const VcardProperty& label : card.properties) {
        if (label.name != "X-ABLABEL" || label.group.empty() || label.components.empty()) continue;
        const std::string type = LabelType(label.components[0]);
        if (type.empty()) continue;
        for (VcardProperty& p : card.properties)
            if (&p != &label && EqualIgnoringCase(p.group, label.group)) p.types.push_back(type);
    }
}

}  // namespace

std::string Described(const VcardError& e) {
    return "line " + std::to_string(e.line) + ": " + e.message;
}

// What ParseHead makes of the text before the colon. The name is upper case and the types lower,
// so that they can be compared exactly; pref is the lowest rank given.
struct VcardReader::Head {
    std::string group, name;
    std::vector<std::string> types;
    int pref = kNotPreferred;
    std::string encoding;  // upper case
    std::string charset;
};

VcardReader::VcardReader(ByteSource& source, bool inputConverted)
    : source_(source), inputConverted_(inputConverted), buffer_(new char[kBlock]) {}

bool VcardReader::Fill() {
    if (ended_) return false;
    pos_ = 0;
    end_ = source_.Read(buffer_.get(), kBlock);
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

int VcardReader::Peek() {
    if (pos_ == end_ && !Fill()) return kEnd;
    // Through unsigned char, as a byte 0xFF in a signed char would be -1, the value of kEnd.
    return static_cast<unsigned char>(buffer_[pos_]);
}

int VcardReader::Get() {
    const int c = Peek();
    if (c != kEnd) ++pos_;
    return c;
}

void VcardReader::Start() {
    started_ = true;
    // The first bytes together, for the byte-order marks.
    while (end_ < 3 && !ended_) {
        // Added behind what is there, as one read may give fewer than the three bytes needed.
        const std::size_t got = source_.Read(buffer_.get() + end_, kBlock - end_);
        if (got == 0) ended_ = true;
        end_ += got;
    }
    // A byte past the end reads as 0, which is part of no mark, so very short inputs need no case
    // of their own.
    const auto byte = [&](std::size_t i) {
        return i < end_ ? static_cast<unsigned char>(buffer_[i]) : 0;
    };
    if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE))
        throw VcardError{1,
                         "the input starts with a UTF-16 byte-order mark: --encoding UTF-16 "
                         "reads it"};
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) pos_ = 3;
}

int VcardReader::NextInLine(bool quotedPrintable) {
    for (;;) {
        const int c = Get();
        if (c == kEnd) return kLineEnd;
        if (c != '\r' && c != '\n') {
            previous_ = c;
            return c;
        }
        if (c == '\r' && Peek() == '\n') Get();
        ++line_;
        // Tested before the fold, since after a soft break the next line goes on with the value
        // whatever it starts with, and a blank there belongs to the value. Clearing previous_
        // keeps one "=" from joining a second line end.
        if (quotedPrintable && previous_ == '=') {
            previous_ = 0;
            return kSoftBreak;
        }
        const int next = Peek();
        if (next != ' ' && next != '\t') {
            previous_ = 0;
            return kLineEnd;
        }
        Get();  // the fold
    }
}

VcardReader::HeadEnd VcardReader::ReadHead() {
    head_.clear();
    headTooLong_ = false;
    previous_ = 0;
    headLine_ = line_;
    // NextInLine gives kLineEnd at the end of the input too, so the two are told apart here,
    // before a byte is taken.
    if (Peek() == kEnd) return HeadEnd::InputEnd;
    bool quoted = false;
    for (;;) {
        const int c = NextInLine(false);
        if (c == kLineEnd) return HeadEnd::LineEnd;
        // A colon inside quotes belongs to a parameter: in X;A="b:c":d the head ends at the second
        // colon.
        if (c == '"') quoted = !quoted;
        if (c == ':' && !quoted) return HeadEnd::Colon;
        if (head_.size() < kHeadLimit)
            head_ += static_cast<char>(c);
        else
            headTooLong_ = true;
    }
}

VcardReader::Head VcardReader::ParseHead() const {
    if (headTooLong_)
        throw VcardError{headLine_, "a property's name and parameters longer than " +
                                        std::to_string(kHeadLimit) + " bytes"};
    const std::vector<std::string_view> parts = SplitOutsideQuotes(head_, ';');
    Head head;
    std::string_view name = Trimmed(parts[0]);
    // item1.TEL gives the group item1 and the name TEL.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        head.group = name.substr(0, dot);
        name = name.substr(dot + 1);
    }
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        throw VcardError{headLine_, ShownText(parts[0]) + " is not the name of a vCard property"};
    head.name = UpperAscii(name);
    bool pref = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = Trimmed(parts[i]);
        const std::size_t equals = part.find('=');
        if (equals == std::string_view::npos) {
            // 2.1 gives a type, an encoding or a value's kind by itself.
            const std::string word = UpperAscii(part);
            if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT")
                head.encoding = word;
            else if (word == "PREF")
                pref = true;
            else if (!word.empty() && word != "INLINE" && word != "URL" && word != "CID" &&
                     word != "CONTENT-ID")
                head.types.push_back(LowerAscii(part));
            continue;
        }
        const std::string parameter = UpperAscii(Trimmed(part.substr(0, equals)));
        const std::string_view value = part.substr(equals + 1);
        if (parameter == "TYPE") {
            for (const std::string& type : ParameterValues(value)) {
                if (EqualIgnoringCase(type, "pref"))
                    pref = true;
                else
                    head.types.push_back(LowerAscii(type));
            }
        } else if (parameter == "PREF") {
            const std::vector<std::string> values = ParameterValues(value);
            // 0 stands for no usable rank. With at most three digits stoi cannot overflow, and it
            // has one to read, since ParameterValues drops empty values.
            int rank = 0;
            if (values.size() == 1 && values[0].size() <= 3 &&
                std::all_of(values[0].begin(), values[0].end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                rank = std::stoi(values[0]);
            if (rank >= 1 && rank < kNotPreferred) head.pref = std::min(head.pref, rank);
        } else if (parameter == "ENCODING") {
            head.encoding = UpperAscii(Trimmed(value));
        } else if (parameter == "CHARSET") {
            const std::vector<std::string> values = ParameterValues(value);
            if (!values.empty()) head.charset = values[0];
        }
    }
    // PREF by itself and TYPE=pref both count as rank 1, so TEL;CELL;PREF gives the type cell and
    // pref 1, even beside a PREF=50.
    if (pref) head.pref = std::min(head.pref, 1);
    return head;
}

void VcardReader::SkipToLineEnd() {
    for (;;) {
        const char* start = buffer_.get();
        const char* stop =
            std::find_if(start + pos_, start + end_, [](char c) { return c == '\r' || c == '\n'; });
        pos_ = static_cast<std::size_t>(stop - start);
        // pos_ below end_ means that a line end was found; otherwise the block is used up and may
        // be written over.
        if (pos_ < end_ || !Fill()) return;
    }
}

void VcardReader::ReadValue(bool keep, bool quotedPrintable, std::string& value, bool& cut) {
    value.clear();
    cut = false;
    // An unwanted quoted-printable value still goes byte by byte below, since only that shows the
    // "=" by which it continues on the next line. Here, at a fold, NextInLine gives the first byte
    // of the next line and the skipping starts again.
    if (!keep && !quotedPrintable) {
        // A picture, passed over a block at a time.
        do SkipToLineEnd();
        while (NextInLine(false) != kLineEnd);
        return;
    }
    for (;;) {
        const int c = NextInLine(quotedPrintable);
        if (c == kLineEnd) return;
        if (c == kSoftBreak) {
            // NextInLine gave this "=" before the line end showed what it was. In a value already
            // cut it was not stored, and popping would take a byte of the text.
            if (keep && !cut && !value.empty()) value.pop_back();  // its "="
            continue;
        }
        if (!keep) continue;
        if (value.size() < kKeptValueBytes)
            value += static_cast<char>(c);
        else
            cut = true;
    }
}

VcardProperty VcardReader::PropertyOf(const Head& head, std::string raw, bool cut) const {
    VcardProperty p;
    p.name = head.name;
    p.group = head.group;
    p.types = head.types;
    p.pref = head.pref;
    p.line = headLine_;
    p.cut = cut;
    const bool quotedPrintable = head.encoding == "QUOTED-PRINTABLE";
    // Decoding comes first, since the decoded bytes are what the character set describes. Escapes
    // are undone last, on UTF-8 text, because in some sets, such as Shift_JIS, the byte of a
    // backslash can be half of a character.
    if (quotedPrintable) raw = DecodeQuotedPrintable(raw);
    if (!head.charset.empty() && !IsUtf8Name(head.charset) &&
        (quotedPrintable || !inputConverted_)) {
        // iconv passes over some characters in a name; none is taken that
        // a message could not show as it is.
        const bool plain = std::all_of(head.charset.begin(), head.charset.end(), [](char c) {
            return IsNameCharacter(c) || c == '_' || c == '.' || c == ':' || c == '+';
        });
        std::optional<std::string> text;
        if (plain) text = ConvertedText(raw, head.charset, cut);
        if (!text)
            throw VcardError{headLine_, ShownText("CHARSET=" + head.charset) +
                                            " is not a character set known here; iconv -l "
                                            "lists those that are"};
        raw = std::move(*text);
        p.charset = head.charset;
    } else if (cut) {
        DropCutCharacter(raw);
    }
    p.components = Unescaped(raw, IsStructured(p.name));
    std::string& value = p.components[0];
    if (p.name == "TEL") value = WithoutScheme(value, "tel:");
    if (p.name == "EMAIL") value = WithoutScheme(value, "mailto:");
    if (p.name == "BDAY" || p.name == "ANNIVERSARY") value = CardDate(value);
    return p;
}

bool VcardReader::Next(Vcard& card) {
    if (!started_) Start();
    card = Vcard{};
    int depth = 0;             // 1 inside a vCard, more inside one it holds (2.1's AGENT)
    bool base64Lines = false;  // 2.1 base64 goes on in lines of its own up to an empty one
    std::size_t kept = 0;
    std::string value;
    bool cut = false;
    for (;;) {
        const HeadEnd end = ReadHead();
        if (end == HeadEnd::InputEnd) {
            if (depth > 0)
                throw VcardError{card.line,
                                 "the input ends inside the vCard begun here, before its "
                                 "END:VCARD"};
            return false;
        }
        if (end == HeadEnd::LineEnd) {
            if (Trimmed(head_).empty()) {
                base64Lines = false;
                continue;
            }
            // Base64 has no colon in its alphabet, so a line without one is still data, and a line
            // with one starts the next property.
            if (base64Lines) continue;
            throw VcardError{headLine_, depth > 0 ? "a line without the ':' of a vCard property"
                                                  : "not in a vCard, which starts with "
                                                    "BEGIN:VCARD"};
        }
        base64Lines = false;
        const Head head = ParseHead();
        const bool base64 = head.encoding == "B" || head.encoding == "BASE64";
        // At depth 0 the value is kept as well, to compare it with VCARD. An unwanted value is
        // still read through, as the next head starts behind it.
        const bool keep = depth <= 1 && !base64 && !IsBinary(head.name);
        ReadValue(keep, head.encoding == "QUOTED-PRINTABLE", value, cut);
        if (head.encoding == "BASE64") base64Lines = true;
        const bool begin = head.name == "BEGIN", finish = head.name == "END";
        if (depth == 0) {
            if (!begin || !EqualIgnoringCase(Trimmed(value), "VCARD"))
                throw VcardError{headLine_, "not in a vCard, which starts with BEGIN:VCARD"};
            card.line = headLine_;
            depth = 1;
            continue;
        }
        // Counted although nothing of an inner vCard is kept, so that its END closes it and not
        // the outer one.
        if (begin) {
            ++depth;
            continue;
        }
        if (finish) {
            if (--depth > 0) continue;
            // Asked of the outer vCard only, as the value of an inner END was not kept.
            if (!EqualIgnoringCase(Trimmed(value), "VCARD"))
                throw VcardError{headLine_, ShownText("END:" + std::string(Trimmed(value))) +
                                                " where the vCard begun at line " +
                                                std::to_string(card.line) + " ends"};
            AddGroupLabels(card);
            return true;
        }
        if (!keep) continue;
        kept += kPropertyCost + value.size();
        // A property without a value costs 128, so 8192 of them fill the 1 MiB exactly and one
        // more is refused.
        if (kept > kKeptCardBytes)
            throw VcardError{card.line, "the vCard begun here holds more than " +
                                            std::to_string(kKeptCardBytes / 1024 / 1024) +
                                            " MiB besides its pictures"};
        card.properties.push_back(PropertyOf(head, value, cut));
    }
}

}  // namespace tabulon::cli
