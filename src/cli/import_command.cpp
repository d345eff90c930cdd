// import: cards from a CSV or vCard file or standard input, checked whole
// first, then added to the card files under the directory lock.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "cli/byte_source.hpp"
#include "cli/column_list.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/counted.hpp"
#include "cli/import_cards.hpp"
#include "cli/input_format.hpp"
#include "cli/options.hpp"
#include "cli/output.hpp"
#include "cli/refusals.hpp"
#include "store/directory_lock.hpp"

namespace tabulon::cli {
namespace {

int OpenInput(const std::string& file, const std::string& shown) {
    if (file == "-") return STDIN_FILENO;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CommandFailure{FileProblem(shown, errno)};
    return fd;
}

// The file named on the command line, or standard input for "-", open for
// reading as the import goes; a file is closed at the end.
class InputFile {
  public:
    InputFile(const std::string& file, const std::string& shown)
        : fd_(OpenInput(file, shown)), source_(fd_, shown) {}
    ~InputFile() {
        if (fd_ != STDIN_FILENO) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Its bytes, read as far as the import needs; count() says how many.
    ByteSource& source() { return source_; }

  private:
    int fd_;
    DescriptorSource source_;
};

// What --dry-run says would happen.
std::string DryRunReport(const ImportOutcome& o, bool replace) {
    std::string out;
    if (o.added == 0)
        out = "no cards would be added";
    else if (o.added == 1)
        out = "1 card would be added as card " + std::to_string(o.first);
    else
        out = Cards(o.added) + " would be added as cards " + std::to_string(o.first) + " to " +
              std::to_string(o.first + o.added - 1);
    if (replace) out += ", in place of every card there";
    out += "; the counter would be " + std::to_string(o.counter) + "\n";
    if (o.titlesSet)
        out += o.vcard ? "the field titles would be set\n"
                       : "the field titles would be taken from the header\n";
    return out;
}

}  // namespace

int RunImport(const Arguments& a) {
    TransferOptions o = a.transfer;
    if (o.format == FileFormat::Unsaid && IsVcardName(a.file)) o.format = FileFormat::Vcard;
    const std::string shown = a.file == "-" ? "standard input" : a.file;
    try {
        // A list wrong in itself is refused before the input is opened.
        if (o.columns) ColumnList::Parse(*o.columns);
    } catch (const ColumnError& e) {
        Say("--columns: " + e.message);
        return 1;
    }
    try {
        // A dry run writes nothing, so it takes no lock and works beside the
        // full-screen program. Where the file system cannot lock at all,
        // there is no other choice than to go on without the lock, as the
        // full-screen program does.
        std::optional<DirectoryLock> lock;
        if (!o.dryRun) lock.emplace(AT_FDCWD);
        if (lock && lock->error() == EWOULDBLOCK)
            throw CommandFailure{std::string(kDirectoryInUse)};

        InputFile input(a.file, shown);
        const ImportOutcome outcome = ImportCards(AT_FDCWD, PosixFileSystem(), input.source(), o);
        for (const std::string& note : outcome.notes) Say(shown + ": " + note);
        if (outcome.joined > 0)
            Say(shown + ": " + std::to_string(outcome.joined) +
                (outcome.joined == 1 ? " value of several lines was"
                                     : " values of several lines were each") +
                " joined into one line");
        if (o.dryRun) {
            std::string out = DryRunReport(outcome, o.replace);
            return Output().Flush(out);
        }
        if (o.replace && outcome.counter == 0) Say("every card replaced: 0 cards now");
        return 0;
    } catch (const InputRefused& refused) {
        for (const std::string& note : refused.notes) Say(shown + ": " + note);
        for (const std::string& line : refused.refusals.Lines()) Say(shown + ": " + line);
        return 1;
    } catch (const ColumnError& e) {
        Say(shown + ": --columns: " + e.message);
        return 1;
    } catch (const RunError& e) {
        Say(e.what());
        return 1;
    }
}

namespace {

constexpr const Option* kImportOptions[] = {
    &kReplaceOption,          &kTruncateOption, &kDryRunOption,
    &kDelimiterOption,        &kNoHeaderOption, &kColumnsOption,
    &kTitlesFromHeaderOption, &kEncodingOption, &kJoinLinesOption,
    &kTransliterateOption,    &kFormatOption};

std::string CheckImport(const Arguments& a) {
    const TransferOptions& o = a.transfer;
    if (o.format == FileFormat::Mutt)
        return "--format mutt is written by export and find, not read by import";
    if (o.titlesFromHeader && !o.columns)
        return "--titles-from-header goes with --columns, whose names it takes";
    if (o.titlesFromHeader && !o.header)
        return "--titles-from-header needs the header row, not --no-header";
    if (o.format == FileFormat::Vcard && !o.header)
        return "--no-header is for CSV; a vCard has no header row";
    if (o.format == FileFormat::Vcard && o.delimiter) return "--delimiter is for CSV";
    return "";
}

}  // namespace

const Command kImportCommand{"import",
                             "[--replace] [--truncate] [--dry-run]\n"
                             "[--delimiter C] [--no-header] [--columns LIST]\n"
                             "[--titles-from-header] [--encoding NAME]\n"
                             "[--join-lines] [--transliterate]\n"
                             "[--format csv|vcard]",
                             "cards from CSV or vCard (- for standard input)",
                             kImportOptions,
                             Operands::File,
                             CheckImport,
                             RunImport};

}  // namespace tabulon::cli
