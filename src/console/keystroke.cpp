/*
 * Converts between keystrokes and their script text in both directions. ParseKeys walks a script,
 * taking a plain byte as a character key and passing each bracketed name to FromName; KeyName goes
 * the other way for a single key. Both directions search one table of named scan codes and derive
 * function and letter keys from the same constants, so a new form must be added to both to keep
 * the round trip. A malformed script ends in std::invalid_argument.
 */
#include "console/keystroke.hpp"

#include <array>
#include <cctype>
#include <stdexcept>

namespace tabulon {
namespace {

struct NamedScan {
    std::string_view name;
    int scan;
};

constexpr std::array kNamedScans{
    NamedScan{"up", scan::kUp},           NamedScan{"down", scan::kDown},
    NamedScan{"left", scan::kLeft},       NamedScan{"right", scan::kRight},
    NamedScan{"home", scan::kHome},       NamedScan{"end", scan::kEnd},
    NamedScan{"pgup", scan::kPgUp},       NamedScan{"pgdn", scan::kPgDn},
    NamedScan{"ins", scan::kIns},         NamedScan{"del", scan::kDel},
    NamedScan{"f11", scan::kF11},         NamedScan{"f12", scan::kF12},
    NamedScan{"c-home", scan::kCtrlHome}, NamedScan{"c-end", scan::kCtrlEnd},
    NamedScan{"c-left", scan::kCtrlLeft}, NamedScan{"c-right", scan::kCtrlRight},
};

std::optional<Keystroke> FromName(std::string_view name) {
    if (name == "enter") return Keystroke::Char(ch::kEnter);
    if (name == "esc") return Keystroke::Char(ch::kEsc);
    if (name == "tab") return Keystroke::Char(ch::kTab);
    if (name == "bs") return Keystroke::Char(ch::kBackspace);
    if (name == "lt") return Keystroke::Char('<');
    if (name == "idle") return Keystroke{};
    if (name == "unstorable") return Keystroke::Unstorable();
    for (const auto& n : kNamedScans)
        if (name == n.name) return Keystroke::Extended(n.scan);
    // Takes one to three digits, so v cannot overflow, and refuses 256 to 999 because a code has
    // to fit in one byte.
    auto number = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.size() > 3) return std::nullopt;
        int v = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v <= 255 ? std::optional<int>(v) : std::nullopt;
    };
    if (name.starts_with("x-")) {
        if (auto v = number(name.substr(2))) return Keystroke::Extended(*v);
    }
    if (name.starts_with("#")) {
        if (auto v = number(name.substr(1))) return Keystroke::Char(*v);
    }
    // F11 and F12 were matched in the table, as their scan codes do not follow F10; "c-f10" gives
    // 94 + 10 - 1 = 103. A bare "c-f" has no digits and falls through to the letter rule below,
    // which makes it Ctrl+F.
    if (name.starts_with("c-f") || name.starts_with("f")) {
        bool ctrl = name.starts_with("c-");
        if (auto v = number(name.substr(ctrl ? 3 : 1)); v && *v >= 1 && *v <= 10)
            return Keystroke::Extended((ctrl ? scan::kCtrlF1 : scan::kF1) + *v - 1);
    }
    if (name.size() == 3 && name[1] == '-' && name[2] >= 'a' && name[2] <= 'z') {
        if (name[0] == 'c') return Keystroke::Char(ch::Ctrl(name[2]));
        if (name[0] == 'a') return Keystroke::Extended(*AltScanCode(name[2]));
    }
    return std::nullopt;
}

}  // namespace

std::vector<Keystroke> ParseKeys(std::string_view script) {
    std::vector<Keystroke> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '<') {
            std::size_t close = script.find('>', i);
            if (close == std::string_view::npos)
                throw std::invalid_argument("unclosed key name in script");
            auto key = FromName(script.substr(i + 1, close - i - 1));
            if (!key) throw std::invalid_argument("unknown key name in script");
            keys.push_back(*key);
            // Stops on the '>' so that the loop's own increment moves past it.
            i = close;
        } else {
            keys.push_back(Keystroke::Char(static_cast<std::uint8_t>(script[i])));
        }
    }
    return keys;
}

std::string KeyName(const Keystroke& key) {
    if (key.empty()) return "<idle>";
    // Must come before the extended test: this key is an extended one with scan code 0 and would
    // otherwise be written as "<x-0>".
    if (key.unstorable()) return "<unstorable>";
    if (key.extended()) {
        int s = key.last();
        for (const auto& n : kNamedScans)
            if (n.scan == s) return "<" + std::string(n.name) + ">";
        if (s >= scan::kF1 && s < scan::kF1 + 10)
            return "<f" + std::to_string(s - scan::kF1 + 1) + ">";
        if (s >= scan::kCtrlF1 && s < scan::kCtrlF1 + 10)
            return "<c-f" + std::to_string(s - scan::kCtrlF1 + 1) + ">";
        for (int i = 0; i < 26; ++i)
            if (kLetterScans[i] == s) return std::string("<a-") + static_cast<char>('a' + i) + ">";
        // Extended keys without a name keep their number: Shift+Tab, scan code 15, becomes
        // "<x-15>".
        return "<x-" + std::to_string(s) + ">";
    }
    int c = key.first();
    switch (c) {
        case ch::kEnter:
            return "<enter>";
        case ch::kEsc:
            return "<esc>";
        case ch::kTab:
            return "<tab>";
        case ch::kBackspace:
            return "<bs>";
        case '<':
            return "<lt>";
        default:
            break;
    }
    if (c >= 1 && c <= 26) return std::string("<c-") + static_cast<char>('a' + c - 1) + ">";
    if (c >= 32 && c <= 126) return std::string(1, static_cast<char>(c));
    return "<#" + std::to_string(c) + ">";
}

}  // namespace tabulon
