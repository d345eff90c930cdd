// Writes tabulon's shell completion from the program's own tables of
// commands and options, so that what is added there is completed without a
// change here. The template's line "@TABLES@" becomes shell functions that
// list them; the rest of the template is the shell's own code.
//   write_completion bash|zsh TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/command.hpp"

namespace {

using tabulon::cli::Command;
using tabulon::cli::Commands;
using tabulon::cli::Option;

// Made from a literal, so data() ends in a null and can be printed with %s in main.
constexpr std::string_view kMarker = "@TABLES@";

// The words of a value given as choices, "csv|vcard"; empty for any other.
std::string Choices(std::string_view value) {
    // Callers take the empty result to mean that the value has no fixed list.
    if (value.find('|') == std::string_view::npos) return "";
    std::string out;
    for (const char c : value) out += c == '|' ? ' ' : c;
    return out;
}

// Text between single quotes in either shell.
std::string SingleQuoted(std::string_view text) {
    std::string out = "'";
    // A quote can't be escaped inside single quotes, so it closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One pass over the commands collects the word list and the case branches; the shell functions are
// then wrapped around them.
std::string BashTables() {
    std::string commands, options, files, values;
    for (const Command* c : Commands()) {
        const std::string name(c->name);
        commands += (commands.empty() ? "" : " ") + name;
        std::string list;
        for (const Option* o : c->options) {
            list += (list.empty() ? "" : " ") + std::string(o->name);
            if (!o->value.empty()) list += '=';
            const std::string branch = "        " + std::string(o->name) + ") ";
            const std::string choices = Choices(o->value);
            // Values are looked up by option name alone, so an option shared by several commands
            // gets one branch, from the first that gives choices. The leading spaces and the ") "
            // in the searched text keep --form from matching --format.
            if (!choices.empty() && values.find(branch) == std::string::npos)
                values += branch + "echo " + SingleQuoted(choices) + " | tr ' ' '\\n' ;;\n";
        }
        options += "        " + name + ") echo " + SingleQuoted(list) + " ;;\n";
        // Commands without a file get no branch and fall through to the "return 1" after esac.
        if (c->takesFile) files += "        " + name + ") return 0 ;;\n";
    }
    std::string out =
        "# The commands, and the options each takes (one that takes a value ends in\n"
        "# \"=\"), as written from the program's own tables by write_completion.\n";
    out += "_tabulon_commands()\n{\n    echo " + SingleQuoted(commands) + "\n}\n\n";
    out += "_tabulon_options()\n{\n    case $1 in\n" + options + "    esac\n}\n\n";
    out += "# Whether a command's operand is a FILE, or - for standard input.\n";
    out += "_tabulon_takes_file()\n{\n    case $1 in\n" + files + "    esac\n    return 1\n}\n\n";
    out += "# The words an option's value is one of, one a line.\n";
    // No newline after the last brace: the one that follows the marker in the template stays and
    // ends the line.
    out += "_tabulon_values()\n{\n    case $1 in\n" + values + "    esac\n}";
    return out;
}

// A help text as one line of an _arguments spec or a _describe entry:
// lines joined, brackets, colons and backslashes escaped.
std::string ZshDescription(std::string_view help) {
    std::string out;
    for (const char c : help) {
        // This escaping is for zsh's spec syntax; quoting for the shell is a separate step, done
        // afterwards by SingleQuoted on the whole entry.
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

std::string ZshTables() {
    std::string commands, arguments;
    for (const Command* c : Commands()) {
        const std::string name(c->name);
        commands += "        " + SingleQuoted(name + ":" + ZshDescription(c->summary)) + "\n";
        // Each later spec starts with its own backslash and newline, so the last line of the call
        // has no continuation left over.
        arguments += "        " + name + ")\n            _arguments -s -S";
        for (const Option* o : c->options) {
            std::string spec(o->name);
            // In an _arguments spec, "=" after the name lets the value follow in the same word or
            // in the next one.
            if (!o->value.empty()) spec += '=';
            spec += "[" + ZshDescription(o->help) + "]";
            if (!o->value.empty()) {
                // Choices become a fixed list, so csv|vcard ends the spec with ":csv|vcard:(csv
                // vcard)"; for other values zsh calls _tabulon_value with the option's name.
                std::string action = "_tabulon_value " + std::string(o->name);
                if (const std::string choices = Choices(o->value); !choices.empty())
                    action = "(" + choices + ")";
                spec += ":" + std::string(o->value) + ":" + action;
            }
            arguments += " \\\n                " + SingleQuoted(spec);
        }
        if (c->takesFile) arguments += " \\\n                '1:FILE:_tabulon_file'";
        arguments += "\n            ;;\n";
    }
    std::string out =
        "# The commands and the options each takes, as written from the program's\n"
        "# own tables by write_completion.\n";
    out += "_tabulon_commands() {\n    local -a commands=(\n" + commands + "    )\n";
    out += "    _describe -t commands 'tabulon command' commands\n}\n\n";
    out += "_tabulon_command_arguments() {\n    case $1 in\n" + arguments + "    esac\n}";
    return out;
}

bool ReadWhole(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    // False when the file could not be opened. An empty file reads as empty text, which main then
    // reports as having no marker.
    return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 4 || (std::string_view(argv[1]) != "bash" && std::string_view(argv[1]) != "zsh")) {
        std::fprintf(stderr, "usage: write_completion bash|zsh TEMPLATE OUTPUT\n");
        return 2;
    }
    std::string text;
    if (!ReadWhole(argv[2], text)) {
        std::fprintf(stderr, "write_completion: %s: cannot be read\n", argv[2]);
        return 1;
    }
    const std::size_t marker = text.find(kMarker);
    if (marker == std::string::npos) {
        std::fprintf(stderr, "write_completion: %s: no %s line\n", argv[2], kMarker.data());
        return 1;
    }
    const std::string tables = std::string_view(argv[1]) == "bash" ? BashTables() : ZshTables();
    // Replaces the first occurrence alone; the text around it is kept as it stands.
    text.replace(marker, kMarker.size(), tables);
    // Opened, and so truncated, only once the template is read and the tables are built: a bad
    // template leaves an earlier output as it was.
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so the test below also catches a write that fails at
    // the end.
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_completion: %s: cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
