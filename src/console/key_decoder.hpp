#pragma once
// Turns the bytes a terminal sends into keystrokes. Pure: it is fed bytes and
// the time they arrived, and never touches a file descriptor, so every
// terminal's sequences can be tested as a table.
//
// Understood without any terminal description: the xterm, VTE, tmux, rxvt and
// Linux console sequences for cursor, editing and function keys, with their
// Shift, Ctrl and Alt forms; Esc followed by a key as Alt+that key; UTF-8
// characters, turned into code page 437 (one with no code page 437 form the
// program can store comes as Keystroke::Unstorable). An escape sequence that
// means no key is swallowed whole, and so are bytes that are not UTF-8.
//
// A lone Esc is only known to be the Esc key once the escape delay has passed
// with nothing after it; so is any other incomplete sequence.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/keystroke.hpp"

namespace tabulon {

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDefaultEscDelay{25};

    explicit KeyDecoder(std::chrono::milliseconds escDelay = kDefaultEscDelay)
        : escDelay_(escDelay) {}

    // Teaches the decoder a terminal's own sequence for a key (from its
    // terminal description). Sequences that do not start with Esc are ignored:
    // single bytes are decoded the same way on every terminal.
    void AddSequence(std::string_view bytes, const Keystroke& key);

    void Feed(std::string_view bytes, Clock::time_point now);
    // The next whole keystroke, or nothing while the bytes so far are
    // incomplete (until the escape delay has passed since the last byte).
    std::optional<Keystroke> Next(Clock::time_point now);
    // When an incomplete sequence will be decided without more bytes.
    std::optional<Clock::time_point> Deadline() const;
    bool HasBytes() const { return !pending_.empty(); }

  private:
    enum class Scan { Key, Swallow, Incomplete };
    struct Step {
        Scan scan;
        std::size_t length = 0;
        Keystroke key{};
    };
    Step Decode(bool timedOut) const;
    Step DecodeEscape(bool timedOut) const;
    Step DecodeUtf8(std::size_t start, bool timedOut) const;
    std::optional<Step> MatchLearned() const;

    std::chrono::milliseconds escDelay_;
    std::string pending_;
    Clock::time_point lastByte_{};
    std::map<std::string, Keystroke, std::less<>> learned_;
};

// Modifier bits, as xterm numbers them.
namespace modifier {
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
}  // namespace modifier

// A plain F1..F12, cursor or editing key as it is with modifiers held, for
// terminals (the Linux console) that send the plain key's bytes whatever is
// held. Any other key comes back unchanged.
Keystroke WithModifiers(const Keystroke& key, int modifiers);

}  // namespace tabulon
