#pragma once
// The printer channel: a raw byte stream in code page 437 with CR LF line
// ends and a column of its own. It reaches the printer named by the setting
// TABULON_PRINTER, read at the first output of each print job: unset, the
// parallel printer /dev/lp0 or, without one, the spooler through `lp` (the
// text then converted to UTF-8); a /dev path; a file to append to; or
// "|command". Each job opens the printer afresh and EndJob closes it, so a
// file moved away between two jobs is started anew, and a command gets its
// whole job when its input closes. Text is gathered and goes out a block at
// a time (PRINT's card), a file's in larger writes; a key can stop the
// printing while the printer keeps a block waiting.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The columns of a printed line, as of a line on the screen.
inline constexpr int kPrintColumns = 80;

class PrinterChannel {
  public:
    // target: where to print, in the form of the setting (empty: the default
    // printer); without one, TABULON_PRINTER is read at each job's first output.
    PrinterChannel();
    explicit PrinterChannel(std::string target);
    // Sends what is left and ends the job, reporting nothing.
    ~PrinterChannel();
    PrinterChannel(const PrinterChannel&) = delete;
    PrinterChannel& operator=(const PrinterChannel&) = delete;

    void WriteText(std::string_view text);
    void WriteNumber(long value);
    void EndLine();
    void TabTo(int column);
    // Whole lines at once, each ended by CR LF within `lines`: as WriteText
    // and EndLine of each line, in one step. Converted to UTF-8, a CR LF
    // pair stands for a line end wherever it comes.
    void WriteLines(std::string_view lines);

    // Ends one block of the print-out (PRINT's card). Blocks are gathered
    // into large writes: a file's up to 128 KiB, a printer's or a command's
    // up to one page. While the printer keeps them waiting, stopRequested is
    // asked every tenth of a second; once it says stop, the block under way
    // is finished and those not begun are dropped. Returns how many were
    // dropped. stopRequested may be empty.
    int EndBlock(const std::function<bool()>& stopRequested);

    // End of one print job: what is left goes out and the printer is closed.
    // A command's input is closed and the command given the time limit to
    // end: a failure it reports by then raises the general error; one still
    // working then is left to finish, never killed. A signal that ends the
    // program ends any printer wait with ProgramExit.
    void EndJob();
    // End of a job cut short, for a program that must end at once: what is
    // gathered is dropped and a command is stopped before its input closes
    // (see PrintProcess::Stop), so that it never takes the job for whole.
    // Reports nothing.
    void AbandonJob();

    // Files the printer must never write to, such as the card files: asked
    // with the identity of each file or device the printer opens; true
    // refuses it with the general error. Empty: none.
    using Refusal = std::function<bool(dev_t device, ino_t inode)>;
    void RefuseFiles(Refusal refusal) { refusal_ = std::move(refusal); }

    int column() const { return column_; }

    // How long a printer may take no byte, or a command take to report how
    // its job went, before the output fails or the command is left to finish.
    static constexpr int kDefaultTimeLimitMs = 10000;
    void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }

  private:
    struct Stream;
    void Open();
    // Sends the gathered bytes; see EndBlock for stopRequested.
    int Send(const std::function<bool()>& stopRequested);
    void Append(std::string_view text);
    // Notes the cause and raises the failure's code.
    [[noreturn]] void Fail(int code, std::string cause);
    void ReapLeftRunning();

    std::string target_;
    bool fixed_ = false;
    std::unique_ptr<Stream> stream_;
    std::string pending_;                 // gathered, not yet sent
    std::vector<std::size_t> blockEnds_;  // where the ended blocks in it end
    int column_ = 1;
    int timeLimitMs_ = kDefaultTimeLimitMs;
    Refusal refusal_;
    std::vector<pid_t> leftRunning_;  // commands of earlier jobs still finishing
};

}  // namespace tabulon
