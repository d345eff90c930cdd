#include "console/key_decoder.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "base/cp437.hpp"

namespace tabulon {
namespace {

// The Esc key's code starts the terminal's escape sequences too.
constexpr char kEscByte = static_cast<char>(ch::kEsc);

// The keys that terminals report by escape sequence, in the order of the
// scan-code table below.
enum class Named { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1 };

struct ScanSet {
    int plain, shift, ctrl, alt;
};

// PC scan codes of each named key, plain and with one modifier held.
constexpr std::array<ScanSet, 10> kEditScans{{
    {scan::kUp, scan::kUp, 141, 152},
    {scan::kDown, scan::kDown, 145, 160},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, 155},
    {scan::kRight, scan::kRight, scan::kCtrlRight, 157},
    {scan::kHome, scan::kHome, scan::kCtrlHome, 151},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, 159},
    {scan::kPgUp, scan::kPgUp, 132, 153},
    {scan::kPgDn, scan::kPgDn, 118, 161},
    {scan::kIns, scan::kIns, 146, 162},
    {scan::kDel, scan::kDel, 147, 163},
}};

// Modifier bits as xterm encodes them (the parameter minus one).
constexpr int kShift = modifier::kShift;
constexpr int kAlt = modifier::kAlt;
constexpr int kCtrl = modifier::kCtrl;

// A named key, or function key n (1..12) when key is F1, with modifiers.
Keystroke NamedKey(Named key, int fn, int mods) {
    ScanSet s{};
    if (key == Named::F1) {
        if (fn <= 10) {
            s = {scan::kF1 + fn - 1, 84 + fn - 1, scan::kCtrlF1 + fn - 1, 104 + fn - 1};
        } else {
            s = fn == 11 ? ScanSet{scan::kF11, 135, 137, 139} : ScanSet{scan::kF12, 136, 138, 140};
        }
    } else {
        s = kEditScans[static_cast<int>(key)];
    }
    int code = (mods & kCtrl)    ? s.ctrl
               : (mods & kAlt)   ? s.alt
               : (mods & kShift) ? s.shift
                                 : s.plain;
    return Keystroke::Extended(code);
}

// Alt held with an ordinary key, as ESC then that key arrives.
Keystroke AltKey(unsigned char c) {
    if (auto scan = AltScanCode(static_cast<char>(c))) return Keystroke::Extended(*scan);
    if (c >= '1' && c <= '9') return Keystroke::Extended(120 + c - '1');
    switch (c) {
        case '0':
            return Keystroke::Extended(129);
        case '-':
            return Keystroke::Extended(130);
        case '=':
            return Keystroke::Extended(131);
        case '\r':
        case '\n':
            return Keystroke::Extended(28);
        case 0x7F:
        case 0x08:
            return Keystroke::Extended(14);
        case '\t':
            return Keystroke::Extended(165);
        default:
            return Keystroke::Char(c);
    }
}

// The key of one byte below 0x80 other than ESC.
Keystroke ByteKey(unsigned char c) {
    switch (c) {
        case '\r':
        case '\n':
            return Keystroke::Char(ch::kEnter);
        case 0x7F:
        case 0x08:
            return Keystroke::Char(ch::kBackspace);
        case 0x00:
            return Keystroke::Extended(3);  // Ctrl+@, as the PC reports it
        default:
            return Keystroke::Char(c);
    }
}

std::optional<Named> TildeKey(int n, int& fn) {
    switch (n) {
        case 1:
        case 7:
            return Named::Home;
        case 2:
            return Named::Ins;
        case 3:
            return Named::Del;
        case 4:
        case 8:
            return Named::End;
        case 5:
            return Named::PgUp;
        case 6:
            return Named::PgDn;
        default:
            break;
    }
    // F1..F12 as vt220-style numbers; 25..34 are the shifted F3..F10 of
    // terminals that number them on.
    static constexpr std::array<std::pair<int, int>, 20> kFunctionNumbers{{
        {11, 1},  {12, 2},  {13, 3},  {14, 4},  {15, 5},  {17, 6},   {18, 7},
        {19, 8},  {20, 9},  {21, 10}, {23, 11}, {24, 12}, {25, -3},  {26, -4},
        {28, -5}, {29, -6}, {31, -7}, {32, -8}, {33, -9}, {34, -10},
    }};
    for (auto [number, f] : kFunctionNumbers) {
        if (number == n) {
            fn = f;
            return Named::F1;
        }
    }
    return std::nullopt;
}

std::optional<Named> LetterKey(char final, int& fn) {
    switch (final) {
        case 'A':
            return Named::Up;
        case 'B':
            return Named::Down;
        case 'C':
            return Named::Right;
        case 'D':
            return Named::Left;
        case 'H':
            return Named::Home;
        case 'F':
            return Named::End;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            fn = final - 'P' + 1;
            return Named::F1;
        default:
            return std::nullopt;
    }
}

// The numbers of a parameter string "1;5"; empty parameters read as -1.
std::vector<int> Parameters(std::string_view p) {
    std::vector<int> values{-1};
    for (char c : p) {
        if (c == ';') {
            values.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = values.back();
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 9999) v = 9999;
        } else {
            return {};
        }
    }
    return values;
}

int ModifierBits(const std::vector<int>& params, std::size_t index) {
    if (params.size() <= index || params[index] < 1) return 0;
    return params[index] - 1;
}

std::optional<Keystroke> FromNamed(std::optional<Named> key, int fn, int mods) {
    if (!key) return std::nullopt;
    if (key == Named::F1 && fn < 0) {
        fn = -fn;
        mods |= kShift;
    }
    return NamedKey(*key, fn, mods);
}

// ESC [ params final.
std::optional<Keystroke> ControlSequence(std::string_view params, char final) {
    if (!params.empty() && params.front() >= '<' && params.front() <= '?')
        return std::nullopt;  // private replies and reports, not keys
    auto p = Parameters(params);
    if (p.empty()) return std::nullopt;
    int fn = 0;
    switch (final) {
        case '~':
        case '^':    // rxvt: Ctrl
        case '$':    // rxvt: Shift
        case '@': {  // rxvt: Ctrl+Shift
            int mods = ModifierBits(p, 1);
            if (final == '^') mods |= kCtrl;
            if (final == '$') mods |= kShift;
            if (final == '@') mods |= kCtrl | kShift;
            auto key = TildeKey(p[0], fn);
            return FromNamed(key, fn, mods);
        }
        case 'Z':
            return Keystroke::Extended(scan::kShiftTab);
        case 'a':  // rxvt: Shift+arrows, which the PC reports as the arrows
            return NamedKey(Named::Up, 0, 0);
        case 'b':
            return NamedKey(Named::Down, 0, 0);
        case 'c':
            return NamedKey(Named::Right, 0, 0);
        case 'd':
            return NamedKey(Named::Left, 0, 0);
        default: {
            auto key = LetterKey(final, fn);
            return FromNamed(key, fn, ModifierBits(p, 1));
        }
    }
}

// ESC O [modifier] final: keypad application keys and rxvt's Ctrl+arrows.
std::optional<Keystroke> SingleShift(std::string_view params, char final) {
    auto p = Parameters(params);
    if (p.empty()) return std::nullopt;
    int mods = ModifierBits(p, p.size() - 1);
    int fn = 0;
    switch (final) {
        case 'a':
            return NamedKey(Named::Up, 0, kCtrl);
        case 'b':
            return NamedKey(Named::Down, 0, kCtrl);
        case 'c':
            return NamedKey(Named::Right, 0, kCtrl);
        case 'd':
            return NamedKey(Named::Left, 0, kCtrl);
        case 'M':
            return Keystroke::Char(ch::kEnter);
        case 'X':
            return Keystroke::Char('=');
        default:
            break;
    }
    if (final >= 'j' && final <= 'y') return Keystroke::Char("*+,-./0123456789"[final - 'j']);
    auto key = LetterKey(final, fn);
    return FromNamed(key, fn, mods);
}

bool IsParameterByte(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool IsFinalByte(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}

}  // namespace

Keystroke WithModifiers(const Keystroke& key, int modifiers) {
    if (!key.extended() || modifiers == 0) return key;
    const int code = key.last();
    for (std::size_t i = 0; i < kEditScans.size(); ++i)
        if (kEditScans[i].plain == code) return NamedKey(static_cast<Named>(i), 0, modifiers);
    for (int fn = 1; fn <= 12; ++fn)
        if (NamedKey(Named::F1, fn, 0) == key) return NamedKey(Named::F1, fn, modifiers);
    return key;
}

void KeyDecoder::AddSequence(std::string_view bytes, const Keystroke& key) {
    if (bytes.size() < 2 || bytes.front() != kEscByte || key.empty()) return;
    learned_[std::string(bytes)] = key;
}

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    // Bytes already decoded are dropped only now and then, so decoding a
    // long paste costs time in proportion to its length.
    if (head_ > 0 && head_ >= buffer_.size() / 2) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
    buffer_.append(bytes);
    lastByte_ = now;
}

std::optional<Keystroke> KeyDecoder::Next(Clock::time_point now) {
    bool timedOut = now - lastByte_ >= escDelay_;
    while (!pending().empty()) {
        Step step = Decode(timedOut);
        if (step.scan == Scan::Incomplete) return std::nullopt;
        head_ += step.length;
        if (step.scan == Scan::Key) return step.key;
    }
    return std::nullopt;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
    if (pending().empty()) return std::nullopt;
    return lastByte_ + escDelay_;
}

KeyDecoder::Step KeyDecoder::Decode(bool timedOut) const {
    auto b = static_cast<unsigned char>(pending()[0]);
    if (b == kEscByte) return DecodeEscape(timedOut);
    if (b < 0x80) return {Scan::Key, 1, ByteKey(b)};
    return DecodeUtf8(0, timedOut);
}

std::optional<KeyDecoder::Step> KeyDecoder::MatchLearned() const {
    std::optional<Step> best;
    bool longer = false;
    for (const auto& [bytes, key] : learned_) {
        if (pending().starts_with(bytes)) {
            if (!best || bytes.size() > best->length) best = Step{Scan::Key, bytes.size(), key};
        } else if (bytes.starts_with(pending())) {
            longer = true;
        }
    }
    if (longer && !best) return Step{Scan::Incomplete};
    return best;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool timedOut) const {
    const std::size_t size = pending().size();
    if (size == 1) {
        if (timedOut) return {Scan::Key, 1, Keystroke::Char(ch::kEsc)};
        return {Scan::Incomplete};
    }
    if (auto learned = MatchLearned()) {
        if (learned->scan == Scan::Key || !timedOut) return *learned;
    }
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(pending()[i]); };
    const unsigned char kind = at(1);
    if (kind == kEscByte) return {Scan::Key, 1, Keystroke::Char(ch::kEsc)};
    if (kind >= 0x80) {
        // Alt with a national character: the character alone.
        Step s = DecodeUtf8(1, timedOut);
        if (s.scan != Scan::Incomplete) ++s.length;
        return s;
    }
    if (kind != '[' && kind != 'O') return {Scan::Key, 2, AltKey(kind)};

    // An incomplete sequence: wait for the rest, or give it up once the
    // terminal has been quiet for the escape delay. ESC [ or ESC O alone
    // was Alt with that key.
    auto incomplete = [&]() -> Step {
        if (!timedOut) return {Scan::Incomplete};
        if (size == 2) return {Scan::Key, 2, AltKey(kind)};
        return {Scan::Swallow, size};
    };
    // Stops at a byte that cannot be part of the sequence; what came before is dropped.
    auto malformed = [](std::size_t i) -> Step { return {Scan::Swallow, i}; };

    if (kind == '[' && size >= 3 && at(2) == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (size < 4) return incomplete();
        unsigned char f = at(3);
        if (f >= 'A' && f <= 'E') return {Scan::Key, 4, NamedKey(Named::F1, f - 'A' + 1, 0)};
        return {Scan::Swallow, 4};
    }

    std::size_t i = 2;
    while (i < size && IsParameterByte(at(i))) ++i;
    std::string_view params(pending().data() + 2, i - 2);
    bool isPrivate = !params.empty() && params.front() >= '<' && params.front() <= '?';
    if (kind == '[' && i < size && at(i) == '$' && !params.empty() && !isPrivate) {
        // rxvt's Shift forms end in '$', a byte that elsewhere starts the end of a sequence.
        auto key = ControlSequence(params, '$');
        return key ? Step{Scan::Key, i + 1, *key} : Step{Scan::Swallow, i + 1};
    }
    if (kind == '[') {
        while (i < size && at(i) >= 0x20 && at(i) <= 0x2F) ++i;  // intermediate bytes
    }
    if (i == size) return incomplete();
    if (!IsFinalByte(at(i))) return malformed(i);
    auto final = static_cast<char>(at(i));
    auto key = kind == '[' ? ControlSequence(params, final) : SingleShift(params, final);
    if (!key) return {Scan::Swallow, i + 1};
    return {Scan::Key, i + 1, *key};
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(std::size_t start, bool timedOut) const {
    auto lead = static_cast<unsigned char>(pending()[start]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {Scan::Swallow, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (start + k >= pending().size()) {
            if (timedOut) return {Scan::Swallow, pending().size() - start};
            return {Scan::Incomplete};
        }
        auto c = static_cast<unsigned char>(pending()[start + k]);
        if ((c & 0xC0) != 0x80) return {Scan::Swallow, k};
        value = (value << 6) | (c & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {Scan::Swallow, length};
    // A typed symbol whose glyph sits at a control code (an arrow, a note)
    // would act as that control key, so it cannot be typed as a character
    // any more than one without a code page 437 form.
    auto code = cp437::FromUnicode(value);
    if (!code || *code < 0x20 || *code == 0x7F) return {Scan::Key, length, Keystroke::Unstorable()};
    return {Scan::Key, length, Keystroke::Char(*code)};
}

}  // namespace tabulon
