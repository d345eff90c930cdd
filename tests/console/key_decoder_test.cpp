/*
 * Feeds terminal bytes to the key decoder and compares the keystrokes with their script names. The
 * tables go through Decode, which hands over all bytes at one moment and asks for keys a second
 * later, when no sequence is still waited for. The timing tests drive Feed, Next and Deadline
 * themselves with made-up times, so none of them sleeps. The last test needs no decoder: it adds
 * modifiers to keys that are already decoded.
 */
#include "console/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;

// Any fixed moment would do, as the decoder is told the time with each call and the tests never
// read the clock.
const Clock::time_point t0{};

// Every keystroke the bytes give once the terminal has gone quiet, as one script.
std::string Decode(KeyDecoder& d, std::string_view bytes) {
    // One second is far beyond the escape delay, so an unfinished sequence is settled here as
    // well. The decoder is the caller's, so sequences taught to it before count.
    d.Feed(bytes, t0);
    std::string out;
    while (auto k = d.Next(t0 + 1s)) out += KeyName(*k);
    return out;
}

// A fresh decoder for each case keeps unfinished bytes of one from reaching the next.
std::string Decode(std::string_view bytes) {
    KeyDecoder d;
    return Decode(d, bytes);
}

struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
};

// The number after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl, so
// "\033[1;5H" is Ctrl+Home. In the rxvt cases the last character tells it instead, ^ for Ctrl and
// $ for Shift. Shift is dropped on an arrow but gives F1 a code of its own.
TEST(KeyDecoder, TerminalSequences) {
    const Case cases[] = {
        // xterm and VTE, normal and keypad modes
        {"arrows", "\033[A\033[B\033[C\033[D", "<up><down><right><left>"},
        {"keypad-mode arrows", "\033OA\033OB\033OC\033OD", "<up><down><right><left>"},
        {"home/end", "\033[H\033[F\033OH\033OF", "<home><end><home><end>"},
        {"editing keys", "\033[5~\033[6~\033[2~\033[3~", "<pgup><pgdn><ins><del>"},
        {"F1..F4", "\033OP\033OQ\033OR\033OS", "<f1><f2><f3><f4>"},
        {"F5..F12", "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
         "<f5><f6><f7><f8><f9><f10><f11><f12>"},
        {"ctrl+F1..F4", "\033[1;5P\033[1;5Q\033[1;5R\033[1;5S", "<c-f1><c-f2><c-f3><c-f4>"},
        {"ctrl+F5/F6/F10", "\033[15;5~\033[17;5~\033[21;5~", "<c-f5><c-f6><c-f10>"},
        {"ctrl+home/end", "\033[1;5H\033[1;5F", "<c-home><c-end>"},
        {"ctrl+left/right", "\033[1;5D\033[1;5C", "<c-left><c-right>"},
        {"shift+F1, alt+F1", "\033[1;2P\033[1;3P", "<x-84><x-104>"},
        {"ctrl+up, alt+down", "\033[1;5A\033[1;3B", "<x-141><x-160>"},
        {"shift+arrow is the arrow", "\033[1;2A", "<up>"},
        {"shift+tab", "\033[Z", "<x-15>"},
        {"keypad enter and digits", "\033OM\033Op\033Oy", "<enter>09"},
        // tmux
        {"tmux home/end", "\033[1~\033[4~", "<home><end>"},
        // the Linux console
        {"console F1..F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", "<f1><f2><f3><f4><f5>"},
        // rxvt
        {"rxvt home/end", "\033[7~\033[8~", "<home><end>"},
        {"rxvt ctrl+home/end", "\033[7^\033[8^", "<c-home><c-end>"},
        {"rxvt ctrl+left/right", "\033Od\033Oc", "<c-left><c-right>"},
        {"rxvt ctrl+F1/F3/F10", "\033[11^\033[13^\033[21^", "<c-f1><c-f3><c-f10>"},
        {"rxvt shift+F11", "\033[23$", "<x-135>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// Control bytes are Ctrl with a letter, 1 for A up to 26 for Z, except those that have a key of
// their own: 8, 9, 10 and 13 are Backspace, Tab and twice Enter. The zero byte needs the counted
// constructor, as a plain literal would end at it.
TEST(KeyDecoder, SingleBytes) {
    const Case cases[] = {
        {"enter as CR and LF", "\r\n", "<enter><enter>"},
        {"backspace as DEL and BS", "\x7f\x08", "<bs><bs>"},
        {"tab", "\t", "<tab>"},
        {"ctrl+letters", "\x01\x1a", "<c-a><c-z>"},
        {"printable", "Hh ~", "Hh ~"},
        {"ctrl+@", std::string(1, '\0'), "<x-3>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// Esc and a character in one go are Alt with that key. An octal escape takes three digits at most,
// so "\0331" is Esc and then the digit 1. A "[" after Esc could open a longer sequence, so only
// silence shows that it was the character.
TEST(KeyDecoder, AltKeys) {
    const Case cases[] = {
        {"alt+letter", "\033r\033o", "<a-r><a-o>"},
        {"alt+shift+letter", "\033R", "<a-r>"},
        {"alt+digit", "\0331\0330", "<x-120><x-129>"},
        {"alt+punctuation is the character", "\033,", ","},
        {"esc esc is two escapes", "\033\033", "<esc><esc>"},
        {"alt+[ and alt+O when nothing follows", "\033[", "["},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// A character that cannot be stored gives one keystroke however many bytes it has: the five bytes
// of the double acute and CJK case give two. Malformed bytes give none and leave the next key
// whole. The literals are split before b because b is a hex digit and would join the escape in
// front of it.
TEST(KeyDecoder, Utf8BecomesCodePage437) {
    const Case cases[] = {
        {"e acute", "\xc3\xa9", "<#130>"},
        {"box and shade", "\xe2\x95\x94\xe2\x96\x92", "<#201><#177>"},
        {"no-break space", "\xc2\xa0", "<#255>"},
        {"euro sign cannot be stored",
         "a\xe2\x82\xac"
         "b",
         "a<unstorable>b"},
        {"o double acute and a CJK letter cannot be stored", "\xc5\x91\xe7\x94\xb0",
         "<unstorable><unstorable>"},
        {"stray continuation byte", "\x80x", "x"},
        {"cut-off character", "\xc3x", "x"},
        {"overlong form", "\xc0\xaf", ""},
        {"alt+national character", "\033\xc3\xa9", "<#130>"},
        // Symbols whose glyphs sit at control codes would act as keys.
        {"left arrow, note, bullet and house cannot be stored",
         "a\xe2\x86\x90\xe2\x99\xaa\xe2\x80\xa2\xe2\x8c\x82"
         "b",
         "a<unstorable><unstorable><unstorable><unstorable>b"},
        {"alt+euro sign", "\033\xe2\x82\xac", "<unstorable>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// An unknown sequence is dropped up to its final byte, or its digits would arrive as typed text. A
// control byte inside one ends it and still counts as a key, and one cut off by silence gives
// nothing.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    const Case cases[] = {
        {"unknown CSI", "\033[99~x", "x"},
        {"private report", "\033[?1;2cx", "x"},
        {"bracketed paste marks", "\033[200~hi\033[201~", "hi"},
        {"unknown SS3", "\033Ozx", "x"},
        {"unknown console key", "\033[[Zx", "x"},
        {"intermediate bytes", "\033[1 qx", "x"},
        {"broken by a control byte", "\033[1\rx", "<enter>x"},
        {"cut off and then quiet", "\033[1;5", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// A lone Esc may be the start of a sequence, so it is held back for 25 ms. Deadline says when to
// ask again; at that very moment the key is due, and after it no deadline is left.
TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder d;
    d.Feed("\033", t0);
    EXPECT_FALSE(d.Next(t0 + 24ms));
    ASSERT_TRUE(d.Deadline());
    EXPECT_EQ(*d.Deadline(), t0 + 25ms);
    auto key = d.Next(t0 + 25ms);
    ASSERT_TRUE(key);
    EXPECT_EQ(KeyName(*key), "<esc>");
    EXPECT_FALSE(d.Deadline());
}

TEST(KeyDecoder, EscDelayIsConfigurable) {
    KeyDecoder d(100ms);
    d.Feed("\033", t0);
    EXPECT_FALSE(d.Next(t0 + 99ms));
    EXPECT_TRUE(d.Next(t0 + 100ms));
}

// At 10 ms the Esc must still be held: once given out as a key, it could no longer turn the r into
// Alt+R.
TEST(KeyDecoder, KeyAfterEscWithinTheDelayIsAlt) {
    KeyDecoder d;
    d.Feed("\033", t0);
    EXPECT_FALSE(d.Next(t0 + 10ms));
    d.Feed("r", t0 + 20ms);
    auto key = d.Next(t0 + 20ms);
    ASSERT_TRUE(key);
    EXPECT_EQ(KeyName(*key), "<a-r>");
}

// Ctrl+Home has six bytes, the last one 50 ms after the first, which is longer than the delay. It
// decodes only if the wait starts afresh with each byte.
TEST(KeyDecoder, SequencesSplitByteByByte) {
    const std::string streams[] = {"\033[1;5H", "\033[[C", "\033OP", "\033[21;5~", "\xe2\x95\x94"};
    const char* expected[] = {"<c-home>", "<f3>", "<f1>", "<c-f10>", "<#201>"};
    for (std::size_t s = 0; s < std::size(streams); ++s) {
        KeyDecoder d;
        std::string out;
        auto t = t0;
        for (char b : streams[s]) {
            d.Feed(std::string_view(&b, 1), t);
            while (auto k = d.Next(t + 5ms)) out += KeyName(*k);
            t += 10ms;  // slower than one write, faster than the escape delay
        }
        while (auto k = d.Next(t + 1s)) out += KeyName(*k);
        EXPECT_EQ(out, expected[s]) << s;
    }
}

// The taught meaning wins over the built-in one, so the bytes of Ctrl+Home give Home here.
// Teaching a single byte has no effect, and 0x7f stays Backspace. When the rest of a taught
// sequence fails to come, the bytes are read as if never taught, here as Alt+X.
TEST(KeyDecoder, LearnedSequencesComeFirst) {
    KeyDecoder d;
    d.AddSequence("\033[1;5H", Keystroke::Extended(scan::kHome));  // a terminal's own meaning
    d.AddSequence("\033Xy", Keystroke::Extended(scan::kF12));
    d.AddSequence("\x7f", Keystroke::Extended(scan::kDel));  // single bytes are not taught
    EXPECT_EQ(Decode(d, "\033[1;5H\033Xy\x7f"), "<home><f12><bs>");
    // A prefix of a learned sequence waits for the rest, then gives up.
    d.Feed("\033X", t0);
    EXPECT_FALSE(d.Next(t0 + 1ms));
    EXPECT_EQ(KeyName(*d.Next(t0 + 1s)), "<a-x>");
}

}  // namespace
}  // namespace tabulon

namespace tabulon {
namespace {

// Modifiers act on plain special keys only. Characters and keys that already carry Ctrl or Alt
// stay as they are, and so does an arrow with Shift.
TEST(KeyDecoder, ModifiersHeldWithPlainKeys) {
    struct ModCase {
        const char* key;
        int modifiers;
        const char* result;
    };
    const ModCase cases[] = {
        {"<f10>", modifier::kCtrl, "<c-f10>"},
        {"<f3>", modifier::kCtrl, "<c-f3>"},
        {"<home>", modifier::kCtrl, "<c-home>"},
        {"<end>", modifier::kCtrl, "<c-end>"},
        {"<left>", modifier::kCtrl, "<c-left>"},
        {"<f1>", modifier::kShift, "<x-84>"},
        {"<f12>", modifier::kAlt, "<x-140>"},
        {"<up>", modifier::kShift, "<up>"},
        {"<f10>", 0, "<f10>"},
        {"a", modifier::kCtrl, "a"},
        {"<c-f10>", modifier::kCtrl, "<c-f10>"},
        {"<a-r>", modifier::kCtrl, "<a-r>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyName(WithModifiers(ParseKeys(c.key)[0], c.modifiers)), c.result) << c.key;
}

}  // namespace
}  // namespace tabulon
