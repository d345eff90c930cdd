#pragma once
// The printer channel: a raw byte stream in code page 437 with CR LF line
// ends and a column of its own. It reaches the printer named by the setting
// TABULON_PRINTER (a /dev path, a file to append to, or "|command"), opened
// at the first output and kept open for the run (a command is closed and
// waited for at the end of each print job, so a spooler sends it then).

#include <memory>
#include <string>
#include <string_view>

namespace tabulon {

class PrinterChannel {
  public:
    // target: where to print, in the form of the setting (empty means
    // /dev/lp0); without one, TABULON_PRINTER is read at the first output.
    PrinterChannel();
    explicit PrinterChannel(std::string target);
    ~PrinterChannel();
    PrinterChannel(const PrinterChannel&) = delete;
    PrinterChannel& operator=(const PrinterChannel&) = delete;

    void WriteText(std::string_view text, bool lineEnd = false);
    void WriteNumber(long value, bool lineEnd = false);
    void TabTo(int column);
    // End of one print job: a command's input is closed and the command waited
    // for (a non-zero exit raises the general error; one still running after
    // the time limit is stopped and raises it too); devices and files stay open.
    // A signal that ends the program ends any printer wait with ProgramExit.
    void EndJob();

    int column() const { return column_; }
    // Why the last printer failure happened, as one line for a message on
    // standard error: what was being done and the system's reason, or how a
    // print command ended with the last line it wrote on its standard error.
    // Empty before any failure.
    std::string FailureCause() const { return failureCause_; }
    // How long a printer may take no byte, or a command take to end after its
    // job, before the output fails.
    static constexpr int kDefaultTimeLimitMs = 10000;
    void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }

  private:
    void Send(std::string_view bytes);
    void Open();
    // Notes the cause and raises the failure's code.
    [[noreturn]] void Fail(int code, std::string cause);
    // The command's failure, from how it ended, raised when it failed.
    void FailIfCommandFailed(int status);

    struct Stream;
    std::string target_;
    bool fixed_ = false;
    std::unique_ptr<Stream> stream_;
    int column_ = 1;
    int timeLimitMs_ = kDefaultTimeLimitMs;
    std::string failureCause_;
};

}  // namespace tabulon
