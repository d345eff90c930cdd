/*
 * Turns the argument list into an Arguments record or a usage error in one pass from left to
 * right. Until a command is found, only -C, --help and --version are known as options; after it,
 * the command's own list decides, and each option stores its value through its `take`. The
 * command's `check` runs last, when its options and file are in place. The first error ends the
 * pass, and the result then carries the message alone. The help text is built from the tables of
 * commands and options, so an entry added there appears in it by itself.
 */
#include "cli/arguments.hpp"

#include <optional>

#include "base/version.hpp"
#include "cli/command.hpp"
#include "cli/options.hpp"

namespace tabulon::cli {
namespace {

constexpr std::string_view kIntroduction =
    R"(Usage: tabulon [-C DIR] [COMMAND ...]
TABULON keeps a file of cards of thirteen fields in the card files of a
directory. With no command it is the full-screen program.

)";

constexpr std::string_view kClosing =
    R"(  --help          show this text and exit
  --version       show the version and exit

The printer is the one TABULON_PRINTER names (see the manual).

Exit status: 0 done; 1 the work failed (bad input, columns the input does
not have, a file error, the directory in use, a failed print, problems found
by check); 2 a usage error, or a terminal the full-screen program cannot use;
128 + N after signal N (141 when the reader of export's output has gone, as
under "| head -1").
)";

// Where the usage list's summaries and the options' texts start.
constexpr std::size_t kSummaryColumn = 36;
constexpr std::size_t kHelpColumn = 18;

// `first` and then each line of `text`, the lines after the first indented
// to `indent`.
void AppendLines(std::string& out, std::string_view text, std::size_t indent) {
    // The firstLine test lets an empty text still give one line, so that a head without a summary
    // gets its line end. A line end at the close of the text adds no empty line: "a\n" and "a"
    // both give "a\n".
    for (bool firstLine = true; !text.empty() || firstLine; firstLine = false) {
        const std::size_t end = text.find('\n');
        if (!firstLine) out += std::string(indent, ' ');
        out += text.substr(0, end);
        out += '\n';
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

// `head` then `text` from `column` on: on the same line when it fits there,
// on the next line otherwise.
void AppendAt(std::string& out, std::string head, std::string_view text, std::size_t column) {
    // One blank has to remain between head and text: for column 36 a head of 35 characters fits
    // and one of 36 does not. Once cleared, the head is padded to pure indentation.
    if (head.size() + 1 > column) {
        out += head + "\n";
        head.clear();
    }
    head.resize(column, ' ');
    out += head;
    AppendLines(out, text, column);
}

std::string MakeUsage() {
    std::string out(kIntroduction);
    AppendAt(out, "  tabulon [-C DIR]", "the full-screen program on DIR's card files",
             kSummaryColumn);
    for (const Command* c : Commands()) {
        const std::string head = "  tabulon [-C DIR] " + std::string(c->name);
        std::string synopsis;
        // The indent is the width of the head and one blank, so that further synopsis lines stand
        // under the first.
        if (!c->synopsis.empty()) AppendLines(synopsis, c->synopsis, head.size() + 1);
        // AppendLines ends each line, so a first line end that is also the last character means a
        // single line. That line end is then removed to let the summary follow.
        if (synopsis.empty() || synopsis.find('\n') + 1 == synopsis.size()) {
            // One line: the summary beside it, as far as it fits.
            if (!synopsis.empty()) synopsis.pop_back();
            AppendAt(out, synopsis.empty() ? head : head + " " + synopsis, c->summary,
                     kSummaryColumn);
        } else {
            // The synopsis brings its own final line end, so the summary starts on a fresh line,
            // indented by the empty head.
            out += head + " " + synopsis;
            AppendAt(out, "", c->summary, kSummaryColumn);
        }
    }
    out += "  tabulon --help | --version\n\nOptions:\n";
    AppendAt(out, "  -C DIR",
             "work in DIR, as if started there (the current directory\nby default)", kHelpColumn);
    for (const Option* o : Options()) {
        std::string head = "  " + std::string(o->name);
        if (!o->value.empty()) head += " " + std::string(o->value);
        AppendAt(out, head, o->help, kHelpColumn);
    }
    out += kClosing;
    return out;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

const Command* FindCommand(std::string_view word) {
    for (const Command* c : Commands())
        if (c->name == word) return c;
    return nullptr;
}

// Good for one Run, since the place in the arguments is not set back. Run and Value share that
// place: Value steps past the word it takes, so Run never sees an option's value as an argument.
class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    ParsedArguments Run() {
        ParsedArguments out;
        Arguments& a = out.arguments;
        bool optionsEnded = false;
        while (i_ < args_.size()) {
            const std::string_view arg = args_[i_++];
            // Tested before the command is looked at, so it works on either side of it, unless an
            // error came earlier. As the value of an option it is not seen here: "-C --help" names
            // a directory.
            if (!optionsEnded && arg == "--help") return Only(Task::Help);
            if (!optionsEnded && arg == "--version") return Only(Task::Version);
            if (!optionsEnded && arg == "--") {
                optionsEnded = true;
                continue;
            }
            // A lone "-" is no option, as it stands for standard input. After "--" a FILE may
            // begin with a dash.
            const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
            if (a.command == nullptr) {
                if (isOption && arg.starts_with("-C")) {
                    auto dir = Value(arg, "-C", "a directory");
                    if (!dir) return Fail(error_);
                    // "-C" followed by an empty word is refused, because an empty directory
                    // already means that none was given. When -C is repeated, the last one holds.
                    if (dir->empty()) return Fail("-C needs a directory");
                    a.directory = *dir;
                    continue;
                }
                if (isOption) return Fail("unknown option " + Quoted(arg));
                a.command = FindCommand(arg);
                if (a.command == nullptr) return Fail("unknown command " + Quoted(arg));
                a.task = Task::Command;
                continue;
            }
            if (isOption) {
                if (!CommandOption(a, arg)) return Fail(error_);
                continue;
            }
            // An empty `file` means none so far, so a second FILE is refused here and a missing
            // one after the loop.
            if (!a.command->takesFile || !a.file.empty())
                return Fail("unexpected argument " + Quoted(arg));
            a.file = arg;
        }
        // No command is no error: the task is still Screen, with the directory if -C gave one.
        if (a.command == nullptr) return out;
        if (a.command->takesFile && a.file.empty())
            return Fail(std::string(a.command->name) + " needs a FILE, or - for standard input");
        // Left until every word is read, so that a check can compare options with each other
        // whatever their order.
        if (a.command->check != nullptr)
            if (const std::string error = a.command->check(a); !error.empty()) return Fail(error);
        return out;
    }

  private:
    // An option after the command; false with error_ set when wrong.
    bool CommandOption(Arguments& a, std::string_view arg) {
        for (const Option* o : a.command->options) {
            // An option without a value has to match exactly. With "=x" attached it matches
            // nothing and ends as an unknown option.
            if (o->value.empty()) {
                if (arg != o->name) continue;
                error_ = o->take(a, "");
                return error_.empty();
            }
            if (!Is(arg, o->name)) continue;
            const auto value = Value(arg, o->name, o->needs);
            if (!value) return false;
            // `take` answers with an error text, empty when it accepted the value.
            error_ = o->take(a, *value);
            return error_.empty();
        }
        error_ = "unknown option " + Quoted(arg);
        return false;
    }

    // arg is the option `name`, alone or with "=VALUE".
    static bool Is(std::string_view arg, std::string_view name) {
        // The prefix alone would let "--optional" pass for "--opt"; what follows the name must be
        // nothing or "=".
        return arg.starts_with(name) && (arg.size() == name.size() || arg[name.size()] == '=');
    }

    // The value of an option given as "-C DIR", "-CDIR", "--opt VALUE" or "--opt=VALUE".
    std::optional<std::string_view> Value(std::string_view arg, std::string_view name,
                                          std::string_view what) {
        std::string_view rest = arg.substr(name.size());
        // An attached value wins over the next word, even an empty one: "--opt=" gives "" and
        // takes nothing further. The "=" is dropped for long names only, so "-C=x" means the
        // directory "=x".
        if (!rest.empty()) {
            if (rest[0] == '=' && name.starts_with("--")) rest.remove_prefix(1);
            return rest;
        }
        if (i_ >= args_.size()) {
            error_ = std::string(name) + " needs " + std::string(what);
            return std::nullopt;
        }
        // The next word is taken whatever it looks like, a leading dash included.
        return args_[i_++];
    }

    static ParsedArguments Only(Task task) {
        ParsedArguments out;
        out.arguments.task = task;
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
    // Built on the first call and kept, so the returned view stays valid after the function ends.
    static const std::string usage = MakeUsage();
    return usage;
}

std::string VersionText() {
    return "tabulon " + std::string(ProgramVersion());
}

std::string UsageError(std::string_view what) {
    return std::string(what) + " (see tabulon --help)";
}

}  // namespace tabulon::cli
