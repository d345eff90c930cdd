#include "cli/arguments.hpp"

#include <optional>

#include "base/version.hpp"

namespace tabulon::cli {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: tabulon [-C DIR] [COMMAND ...]
TABULON keeps a file of cards of thirteen fields in the card files of a
directory. With no command it is the full-screen program.

  tabulon [-C DIR]                  the full-screen program on DIR's card files
  tabulon [-C DIR] export [--delimiter C] [--no-header] [--columns LIST]
                                    cards to standard output as CSV
  tabulon [-C DIR] import [--replace] [--truncate] [--dry-run]
                          [--delimiter C] [--no-header] [--columns LIST]
                          [--titles-from-header] [--encoding NAME]
                          [--join-lines] FILE|-
                                    cards from CSV (- for standard input)
  tabulon [-C DIR] print            every card to the printer, causes on stderr
  tabulon [-C DIR] check            the card files' health, a report and status
  tabulon --help | --version

Options:
  -C DIR          work in DIR, as if started there (the current directory
                  by default)
  --delimiter C   the character between CSV columns (default ,)
  --no-header     no header row of field titles, written or read
  --columns LIST  import: for fields 1 to 13 in turn, the column to take, by
                  its name in the header or its number from 1; an empty entry
                  leaves the field blank ("First Name,Last Name,,E-mail")
                  export: only these fields, by title or number, in this order
  --titles-from-header
                  import: the titles become the names of the chosen columns,
                  also where there are titles already (with --columns)
  --encoding NAME import: the input's character set, such as windows-1252,
                  ISO-8859-15 or CP850, as iconv names them (UTF-8 by default)
  --join-lines    import: a line break inside a value becomes a blank
  --replace       import: replace every card instead of adding after the last
  --truncate      import: cut a value longer than its field instead of refusing
  --dry-run       import: check the input and say what would be added;
                  write nothing
  --help          show this text and exit
  --version       show the version and exit

The printer is the one TABULON_PRINTER names (see the manual).

Exit status: 0 done; 1 the work failed (bad input, columns the input does
not have, a file error, the directory in use, a failed print, problems found
by check); 2 a usage error, or a terminal the full-screen program cannot use;
128 + N after signal N (141 when the reader of export's output has gone, as
under "| head -1").
)";

struct CommandName {
    std::string_view name;
    Command command;
};
constexpr CommandName kCommands[] = {
    {"export", Command::Export},
    {"import", Command::Import},
    {"print", Command::Print},
    {"check", Command::Check},
};

std::optional<Command> FindCommand(std::string_view word) {
    for (const CommandName& c : kCommands)
        if (c.name == word) return c.command;
    return std::nullopt;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The delimiter: one character other than a quote or a line end; "\t"
// stands for a tab, which is hard to type.
std::optional<char> DelimiterFrom(std::string_view value) {
    if (value == "\\t") return '\t';
    if (value.size() != 1) return std::nullopt;
    const char c = value[0];
    if (c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
        return std::nullopt;
    return c;
}

class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    ParsedArguments Run() {
        ParsedArguments out;
        Arguments& a = out.arguments;
        bool commandSeen = false;
        bool optionsEnded = false;
        while (i_ < args_.size()) {
            const std::string_view arg = args_[i_++];
            if (!optionsEnded && arg == "--help") return Only(Command::Help);
            if (!optionsEnded && arg == "--version") return Only(Command::Version);
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
                continue;
            }
            const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
            if (!commandSeen) {
                if (isOption && arg.starts_with("-C")) {
                    auto dir = Value(arg, "-C", "a directory");
                    if (!dir) return Fail(error_);
                    if (dir->empty()) return Fail("-C needs a directory");
                    a.directory = *dir;
                    continue;
                }
                if (isOption) return Fail("unknown option " + Quoted(arg));
                const auto command = FindCommand(arg);
                if (!command) return Fail("unknown command " + Quoted(arg));
                a.command = *command;
                commandSeen = true;
                continue;
            }
            if (isOption) {
                if (!CommandOption(a, arg)) return Fail(error_);
                continue;
            }
            if (a.command != Command::Import || !a.file.empty())
                return Fail("unexpected argument " + Quoted(arg));
            a.file = arg;
        }
        if (a.command == Command::Import && a.file.empty())
            return Fail("import needs a FILE, or - for standard input");
        if (a.titlesFromHeader && !a.columns)
            return Fail("--titles-from-header goes with --columns, whose names it takes");
        if (a.titlesFromHeader && !a.header)
            return Fail("--titles-from-header needs the header row, not --no-header");
        return out;
    }

  private:
    // The options after a command; false with error_ set when wrong.
    bool CommandOption(Arguments& a, std::string_view arg) {
        const bool exporting = a.command == Command::Export;
        const bool importing = a.command == Command::Import;
        if ((exporting || importing) && Is(arg, "--delimiter")) {
            auto value = Value(arg, "--delimiter", "one character");
            if (!value) return false;
            const auto delimiter = DelimiterFrom(*value);
            if (!delimiter) {
                error_ = "--delimiter needs one character other than a quote or a line end, not " +
                         Quoted(*value);
                return false;
            }
            a.delimiter = *delimiter;
            return true;
        }
        if ((exporting || importing) && arg == "--no-header") {
            a.header = false;
            return true;
        }
        if ((exporting || importing) && Is(arg, "--columns")) {
            auto value = Value(arg, "--columns", "a list of columns");
            if (!value) return false;
            a.columns = std::string(*value);
            return true;
        }
        if (importing && Is(arg, "--encoding")) {
            auto value = Value(arg, "--encoding", "the name of a character set");
            if (!value) return false;
            if (value->empty()) {
                error_ = "--encoding needs the name of a character set";
                return false;
            }
            a.encoding = *value;
            return true;
        }
        if (importing && arg == "--join-lines") return a.joinLines = true;
        if (importing && arg == "--titles-from-header") return a.titlesFromHeader = true;
        if (importing && arg == "--replace") return a.replace = true;
        if (importing && arg == "--truncate") return a.truncate = true;
        if (importing && arg == "--dry-run") return a.dryRun = true;
        return Unknown(arg);
    }

    // arg is the option `name`, alone or with "=VALUE".
    static bool Is(std::string_view arg, std::string_view name) {
        return arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=');
    }

    bool Unknown(std::string_view arg) {
        error_ = "unknown option " + Quoted(arg);
        return false;
    }

    // The value of an option given as "-C DIR", "-CDIR", "--opt VALUE" or "--opt=VALUE".
    std::optional<std::string_view> Value(std::string_view arg, std::string_view name,
                                          std::string_view what) {
        std::string_view rest = arg.substr(name.size());
        if (!rest.empty()) {
            if (rest[0] == '=' && name.starts_with("--")) rest.remove_prefix(1);
            return rest;
        }
        if (i_ >= args_.size()) {
            error_ = std::string(name) + " needs " + std::string(what);
            return std::nullopt;
        }
        return args_[i_++];
    }

    static ParsedArguments Only(Command command) {
        ParsedArguments out;
        out.arguments.command = command;
        return out;
    }

    static ParsedArguments Fail(const std::string& what) {
        ParsedArguments out;
        out.error = UsageError(what);
        return out;
    }

    std::span<const std::string_view> args_;
    std::size_t i_ = 0;
    std::string error_;
};

}  // namespace

ParsedArguments ParseArguments(std::span<const std::string_view> args) {
    return Parser(args).Run();
}

std::string_view UsageText() {
    return kUsage;
}

std::string VersionText() {
    return "tabulon " + std::string(ProgramVersion());
}

std::string UsageError(std::string_view what) {
    return "tabulon: " + std::string(what) + " (see tabulon --help)";
}

}  // namespace tabulon::cli
