/*
 * Takes vCard text apart at its unescaped semicolons and removes its escapes in one pass, and
 * writes text back with them.
 */
#include "cli/vcard_escapes.hpp"

namespace tabulon::cli {

std::vector<std::string> Unescaped(std::string_view value, bool structured) {
    // Starts with one, so that an empty value still gives a component; a structured "a;;b" gives
    // three, the middle one empty.
    std::vector<std::string> components(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';' && structured) {
            components.emplace_back();
            continue;
        }
        // A backslash at the very end has nothing to escape and stays.
        if (c != '\\' || i + 1 == value.size()) {
            components.back() += c;
            continue;
        }
        const char next = value[i + 1];
        if (next == '\\' || next == ',' || next == ';' || next == ':') {
            components.back() += next;
            ++i;
        } else if (next == 'n' || next == 'N') {
            components.back() += '\n';
            ++i;
        } else {
            // i is not moved on, so the next turn adds the character after the backslash.
            components.back() += c;
        }
    }
    return components;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
            case ',':
            case ';':
                out += '\\';
                out += c;
                break;
            case '\r':
                // CR LF is one break, not two.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace tabulon::cli
