#include "cli/print_every_card.hpp"

#include <cerrno>
#include <string>

#include "base/program_exit.hpp"
#include "base/run_error.hpp"
#include "cli/commands.hpp"
#include "printing/print_cards.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "store/directory_lock.hpp"
#include "store/file_look.hpp"
#include "store/read_only_file.hpp"

namespace tabulon::cli {
int PrintEveryCard(int dirfd, FileSystem& fs, PrinterChannel& printer) {
    DirectoryLock lock(dirfd);
    if (lock.error() == EWOULDBLOCK) {
        Say(std::string(kDirectoryInUse));
        return 1;
    }
    // With no record file there is nothing to print, and a command that
    // prints should not leave new card files behind.
    if (const FileLook look = ReadOnlyFile(dirfd, fs, kRecordFile).look(); look.failed()) {
        Say(LookProblem(look));
        return 1;
    } else if (look.missing()) {
        return 0;
    }

    CardStore store(dirfd, fs);
    try {
        PrintCards(store, printer, [] { return false; });
        store.CloseAll();
        return 0;
    } catch (const RunError& e) {
        Say(e.what());
        return 1;
    } catch (const ProgramExit& e) {
        return e.status;
    }
}

}  // namespace tabulon::cli
