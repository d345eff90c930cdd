// delete: cards removed by their numbers, as D removes one in the record
// view: the cards after them move up, the counter follows, all in one
// replacement of the record file, under the directory lock.

#include <fcntl.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/run_error.hpp"
#include "cli/card_numbers.hpp"
#include "cli/card_text.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/counted.hpp"
#include "cli/options.hpp"
#include "cli/output.hpp"
#include "store/card_removal.hpp"
#include "store/directory_lock.hpp"

namespace tabulon::cli {
namespace {

// What --dry-run says: each card that would go, with its name (field 2),
// then what would be left.
std::string DryRunReport(const CardFilesRead& files, const CardRemoval& removal) {
    const std::string_view records =
        files.contents.records ? std::string_view(*files.contents.records) : "";
    std::string out;
    for (const int n : removal.numbers) {
        out += "card " + std::to_string(n) + ": ";
        AppendStoredAsText(out, records.substr(static_cast<std::size_t>(n - 1) * kRecordSize +
                                                   CardRecord::Offset(2),
                                               CardRecord::Width(2)));
        out += '\n';
    }
    out += Cards(static_cast<std::int64_t>(removal.numbers.size())) + " would be deleted, " +
           std::to_string(removal.left) + " left; the counter would be " +
           std::to_string(removal.counter) + "\n";
    return out;
}

}  // namespace

int RunDelete(const Arguments& a) {
    try {
        // A dry run writes nothing, so it takes no lock, as import's.
        std::optional<DirectoryLock> lock;
        if (!a.transfer.dryRun) lock.emplace(AT_FDCWD);
        if (lock && lock->error() == EWOULDBLOCK)
            throw CommandFailure{std::string(kDirectoryInUse)};

        const std::vector<int> numbers = NumbersOf(a.cards);
        if (a.transfer.dryRun) {
            const CardFilesRead files = ReadCardFiles(AT_FDCWD, PosixFileSystem());
            std::string out = DryRunReport(files, PlanRemoval(files, numbers));
            return Output().Flush(out);
        }
        CardStore store(AT_FDCWD);
        const CardRemoval removal = RemoveCards(store, numbers);
        Say(Cards(static_cast<std::int64_t>(removal.numbers.size())) + " deleted, " +
            std::to_string(removal.left) + " left");
        return 0;
    } catch (const RunError& e) {
        if (e.file() == kCounterFile && e.code() != code::kCommandRefused)
            Say(std::string(e.what()) + " (see tabulon check)");
        else
            Say(e.what());
        return 1;
    }
}

namespace {
constexpr const Option* kDeleteOptions[] = {&kDryRunOption};
}  // namespace

const Command kDeleteCommand{"delete",       "[--dry-run]",     "cards removed, the rest moved up",
                             kDeleteOptions, Operands::Numbers, nullptr,
                             RunDelete};

}  // namespace tabulon::cli
