// Printing every card as PRINT prints it: the block of each card, the
// record file read ahead in large batches, and the job ended, cut or
// abandoned as the printing ends.

#include "printing/print_cards.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "base/run_error.hpp"
#include "store/numbered_cards.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

constexpr int kTitleColumn = 6;
constexpr int kBatch = 1024;  // cards read at a time
constexpr int kValueColumn = 22;

// The printed block of a card: a blank line, then one line per field; the
// record number heads the first, or stands on a line of its own once it
// reaches the title column.
class BlockPrinter {
  public:
    explicit BlockPrinter(const FieldTitles& titles) : titles_(titles) {
        // Lines 2 to 13 start at column 1, so all but their values is the
        // same for every card: laid out once, the values filled in per card.
        for (int k = 2; k <= kFieldCount; ++k) {
            rest_ += std::string(kTitleColumn - 1, ' ');
            rest_ += Title(k);
            rest_ += std::string(kValueColumn - kTitleColumn - kTitleWidth, ' ');
            valueAt_[k - 1] = rest_.size();
            rest_ += std::string(static_cast<std::size_t>(CardRecord::Width(k)), ' ');
            rest_ += "\r\n";
        }
    }

    void Print(PrinterChannel& p, int n, const CardRecord& record) {
        p.EndLine();
        p.WriteNumber(n);
        p.TabTo(kTitleColumn);
        p.WriteText(Title(1));
        p.TabTo(kValueColumn);
        p.WriteText(Value(record, 1));
        p.EndLine();
        for (int k = 2; k <= kFieldCount; ++k) {
            const std::string_view v = Value(record, k);
            std::copy(v.begin(), v.end(), rest_.begin() + static_cast<long>(valueAt_[k - 1]));
        }
        p.WriteLines(rest_);
    }

  private:
    static_assert(kTitleColumn + kTitleWidth <= kValueColumn);

    std::string_view Title(int k) const {
        return {reinterpret_cast<const char*>(titles_.bytes.data()) + (k - 1) * kTitleWidth,
                static_cast<std::size_t>(kTitleWidth)};
    }
    static std::string_view Value(const CardRecord& record, int k) {
        return {reinterpret_cast<const char*>(record.bytes.data()) + CardRecord::Offset(k),
                static_cast<std::size_t>(CardRecord::Width(k))};
    }

    FieldTitles titles_;
    std::string rest_;  // lines 2 to 13
    std::array<std::size_t, kFieldCount> valueAt_{};
};

// For as long as a print job runs, the printer refuses the card files.
class CardFilesRefused {
  public:
    CardFilesRefused(CardStore& store, PrinterChannel& printer) : printer_(printer) {
        printer.RefuseFiles(
            [&store](dev_t device, ino_t inode) { return store.IsCardFile(device, inode); });
    }
    ~CardFilesRefused() { printer_.RefuseFiles({}); }
    CardFilesRefused(const CardFilesRefused&) = delete;
    CardFilesRefused& operator=(const CardFilesRefused&) = delete;

  private:
    PrinterChannel& printer_;
};

}  // namespace

int PrintCards(CardStore& store, PrinterChannel& printer,
               const std::function<bool()>& stopRequested) {
    CardFilesRefused refused(store, printer);
    // Asked after each card, and by the printer while it keeps a card waiting.
    bool stopped = false;
    const std::function<bool()> stop = [&] {
        if (!stopped) stopped = stopRequested();
        return stopped;
    };
    int printed = 0;
    try {
        store.Close(Slot::Records);
        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize, Access::Read);
        NumberedCards cards(store, Slot::Records, kBatch);
        const int last = cards.count().readable();
        // The titles cannot change while the card directory is ours: read once.
        BlockPrinter block(last > 0 ? ReadFieldTitles(store) : FieldTitles{});
        for (auto batch = cards.Next(); !batch.empty() && !stopped; batch = cards.Next()) {
            for (std::size_t i = 0; i < batch.size() && !stopped; ++i) {
                block.Print(printer, cards.first() + static_cast<int>(i), batch[i]);
                // Cards the printer had not begun to take when it was stopped are not printed.
                printed += 1 - printer.EndBlock(stop);
                stop();
                // A signal that asks the program to end cuts the job here.
                ThrowIfExitRequested();
            }
        }
        // Record numbers are 16-bit: a card past 32767 cannot be numbered, and
        // ending as if all were printed would hide it.
        if (!stopped && cards.count().tooMany())
            Raise(code::kOverflow, kRecordFile,
                  "more than " + std::to_string(kMaxRecordNumber) +
                      " cards; those past it have no number and were not printed");
    } catch (const ProgramExit&) {
        // The program ends at once: a print command must not take what it
        // got for a whole job.
        printer.AbandonJob();
        throw;
    } catch (...) {
        // What was sent stays printed: a print command still gets its job.
        // The failure that stopped the printing is the one to report.
        try {
            printer.EndJob();
        } catch (...) {
        }
        throw;
    }
    store.Close(Slot::Records);
    printer.EndJob();
    return printed;
}

}  // namespace tabulon
