#include "printing/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "base/cp437.hpp"
#include "base/exit_request.hpp"
#include "base/run_error.hpp"
#include "base/signed_number.hpp"
#include "base/utf8.hpp"
#include "printing/print_process.hpp"

namespace tabulon {
namespace {

constexpr const char* kParallelPrinter = "/dev/lp0";

// The general message covers every printer failure without one of its own:
// a printer that cannot be opened, a command that has gone or failed, and
// one that takes no byte within the time limit.
constexpr int kUnavailable = code::kDeviceUnavailable;
constexpr int kTimedOut = code::kDeviceTimeout;

// Blocks are gathered up to this much before a write: a file's as a copying
// tool would, a printer's or a command's up to what a one-page pipe holds,
// so that a key that stops the printing finds few cards still to come out.
constexpr std::size_t kFileBatch = 128 * 1024;
constexpr std::size_t kPrinterBatch = 4096;
// Text longer than this goes out even in the middle of a block.
constexpr std::size_t kMostPending = 4 * kFileBatch;
// How often a printer that keeps a block waiting lets a key stop it.
constexpr auto kStopCheck = std::chrono::milliseconds(100);
// A parallel port may say "writable" at once and still refuse the bytes; it
// is asked again after this pause rather than in a tight loop.
constexpr auto kRefusedPause = std::chrono::milliseconds(30);

// What a failed write means for the print-out.
int CodeForWriteErrno(int err, int fd) {
    switch (err) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return code::kOutOfPaper;
        case EIO: {
            // A parallel port tells a printer fault (its error line, active
            // low) apart from other trouble.
            int status = 0;
            if (fd >= 0 && ioctl(fd, LPGETSTATUS, &status) == 0 && (status & LP_PERRORP) == 0)
                return code::kDeviceFault;
            return code::kDeviceError;
        }
        case EPIPE:
            return kUnavailable;
        default:
            return code::kDeviceError;
    }
}

std::string SystemError(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

std::string TimeLimitText(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

// How a command ended, for the cause of its failure.
std::string CommandEnd(const std::string& name, int status, const std::string& lastLine) {
    std::string text = name + " ";
    if (status >= 0 && WIFEXITED(status))
        text += "exited with status " + std::to_string(WEXITSTATUS(status));
    else if (status >= 0 && WIFSIGNALED(status))
        text += "was ended by signal " + std::to_string(WTERMSIG(status));
    else
        text += "could not be waited for";
    if (!lastLine.empty()) text += ": " + lastLine;
    return text;
}

bool Failed(int status) {
    return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// The spooler's client, where the shell would find it.
std::optional<std::string> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

// One job's printer: a device or file descriptor, or a command's input.
struct PrinterChannel::Stream {
    std::string name;  // for the causes of failures
    int fd = -1;
    bool isFile = false;  // a regular file: gathered into large writes
    bool utf8 = false;    // the spooler: text converted from code page 437
    std::optional<PrintProcess> command;

    ~Stream() {
        if (!command && fd >= 0) ::close(fd);
    }
};

PrinterChannel::PrinterChannel() = default;

PrinterChannel::PrinterChannel(std::string target) : target_(std::move(target)), fixed_(true) {}

PrinterChannel::~PrinterChannel() {
    try {
        EndJob();
    } catch (...) {
    }
    ReapLeftRunning();
}

// A printer failure names the printer and says why: what was being done and
// the system's reason, or how a print command ended with the last line it
// wrote on its standard error.
void PrinterChannel::Fail(int code, std::string cause) {
    Raise(code, "printer", std::move(cause));
}

void PrinterChannel::ReapLeftRunning() {
    std::erase_if(leftRunning_, Reaped);
}

void PrinterChannel::Open() {
    ReapLeftRunning();
    std::string target = target_;
    if (!fixed_) {
        const char* setting = std::getenv("TABULON_PRINTER");
        target = setting ? setting : "";
    }
    auto stream = std::make_unique<Stream>();
    std::optional<std::string> spooler;
    if (target.empty()) {
        if (access(kParallelPrinter, F_OK) == 0) {
            target = kParallelPrinter;
        } else if (!(spooler = FindOnPath("lp"))) {
            Fail(kUnavailable, std::string("no printer: there is no ") + kParallelPrinter +
                                   " and no lp to spool with");
        }
    }
    if (spooler || target.starts_with('|')) {
        stream->name = spooler ? "lp" : "print command \"" + target.substr(1) + "\"";
        stream->utf8 = spooler.has_value();
        const int err =
            spooler ? stream->command.emplace().Start(*spooler, {"lp", "-s"})
                    : stream->command.emplace().Start("/bin/sh", {"sh", "-c", target.substr(1)});
        if (err != 0) Fail(kUnavailable, SystemError("cannot start " + stream->name, err));
        stream->fd = stream->command->input();
        stream_ = std::move(stream);
        return;
    }

    // A device is never created; a file collects every print-out, like paper.
    stream->name = target;
    const bool device = target.starts_with("/dev/");
    const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | (device ? 0 : O_APPEND);
    const auto open = [&target](int how) {
        int fd;
        do {
            fd = ::open(target.c_str(), how, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    int fd = open(flags);
    bool created = false;  // by this open, so that a refused one is not left behind
    if (fd < 0 && errno == ENOENT && !device) {
        fd = open(flags | O_CREAT | O_EXCL);
        created = fd >= 0;
        // A link to a file yet to be made, or a file made meanwhile.
        if (fd < 0 && errno == EEXIST) fd = open(flags | O_CREAT);
    }
    if (fd < 0) Fail(kUnavailable, SystemError("cannot open " + target, errno));
    stream->fd = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) Fail(kUnavailable, SystemError("cannot open " + target, errno));
    if (refusal_ && refusal_(st.st_dev, st.st_ino)) {
        stream.reset();
        if (created) unlink(target.c_str());
        Fail(kUnavailable, "will not print to " + target + ": it is one of the card files");
    }
    stream->isFile = S_ISREG(st.st_mode);
    stream_ = std::move(stream);
}

void PrinterChannel::Append(std::string_view text) {
    if (!stream_) Open();
    if (stream_->utf8) {
        for (char ch : text) AppendUtf8(pending_, cp437::ToUnicode(static_cast<std::uint8_t>(ch)));
    } else {
        pending_ += text;
    }
    if (pending_.size() >= kMostPending) Send({});
}

int PrinterChannel::Send(const std::function<bool()>& stopRequested) {
    if (pending_.empty() || !stream_) return 0;
    int dropped = 0;
    Stream& s = *stream_;
    const auto limit = std::chrono::milliseconds(timeLimitMs_);
    auto lastProgress = PrinterClock::now();
    bool refused = false;  // the last wait said writable, yet the write would block
    bool stopNoted = !stopRequested;
    ErrorTail noTail;
    const int errFd = s.command ? s.command->errors() : -1;
    ErrorTail& tail = s.command ? s.command->tail() : noTail;
    // A job cut short by the program's end is not sent: a command is stopped.
    auto exitNow = [this] {
        AbandonJob();
        ExitForPendingSignal();
    };
    int failure = 0;
    std::string cause;
    std::string_view bytes = pending_;
    while (!bytes.empty()) {
        const ssize_t n = ::write(s.fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastProgress = PrinterClock::now();
            refused = false;
            continue;
        }
        if (n == 0) {
            failure = code::kDeviceError;
            cause = "cannot write to " + s.name + ": it takes no bytes";
            break;
        }
        if (errno == EINTR) {
            if (PendingExitSignal() != 0) exitNow();
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = CodeForWriteErrno(errno, s.fd);
            cause = SystemError("cannot write to " + s.name, errno);
            break;
        }
        const auto left = limit - (PrinterClock::now() - lastProgress);
        if (left <= PrinterClock::duration::zero()) {
            failure = kTimedOut;
            cause = s.name + " took no bytes for " + TimeLimitText(timeLimitMs_);
            break;
        }
        const auto span = stopNoted ? left : std::min<PrinterClock::duration>(left, kStopCheck);
        Wake w;
        if (refused) {
            w = WaitOn(-1, 0, std::min<PrinterClock::duration>(span, kRefusedPause), true, errFd,
                       tail);
            refused = false;
        } else {
            w = WaitOn(s.fd, POLLOUT, span, true, errFd, tail);
            refused = w == Wake::Ready;
        }
        if (w == Wake::ExitRequested) exitNow();
        if (!stopNoted && stopRequested()) {
            // The block under way is finished; those not begun are dropped.
            stopNoted = true;
            const std::size_t sent = pending_.size() - bytes.size();
            std::size_t start = 0;
            std::size_t cut = pending_.size();
            for (std::size_t end : blockEnds_) {
                if (end > sent) {
                    cut = sent == start ? start : end;
                    break;
                }
                start = end;
            }
            dropped = static_cast<int>(std::count_if(blockEnds_.begin(), blockEnds_.end(),
                                                     [cut](std::size_t e) { return e > cut; }));
            bytes = bytes.substr(0, cut - sent);
        }
    }
    pending_.clear();
    blockEnds_.clear();
    if (failure == 0) return dropped;

    // The job is given up; the next output starts the printer again.
    std::unique_ptr<Stream> job = std::move(stream_);
    if (job->command) {
        if (failure == kTimedOut) {
            job->command->Stop();
        } else {
            // A command that has gone says best why.
            const auto outcome =
                job->command->Finish(PrinterClock::now() + std::chrono::milliseconds(timeLimitMs_));
            if (outcome.how != PrintProcess::End::Exited)
                leftRunning_.push_back(job->command->LeftRunning());
            if (outcome.how == PrintProcess::End::ExitRequested) ExitForPendingSignal();
            if (outcome.how == PrintProcess::End::Exited)
                cause = Failed(outcome.status)
                            ? CommandEnd(job->name, outcome.status, job->command->tail().Line())
                            : job->name + " ended before taking every byte";
        }
    }
    Fail(failure, cause);
}

void PrinterChannel::WriteText(std::string_view text) {
    if (!text.empty()) Append(text);
    column_ += static_cast<int>(text.size());
}

void PrinterChannel::EndLine() {
    // Line ends stay control codes, whatever the text is converted to.
    if (!stream_) Open();
    pending_ += "\r\n";
    column_ = 1;
}

void PrinterChannel::WriteLines(std::string_view lines) {
    if (lines.empty()) return;
    if (!stream_) Open();
    if (!stream_->utf8) {
        pending_ += lines;
        column_ = 1;
        if (pending_.size() >= kMostPending) Send({});
        return;
    }
    while (!lines.empty()) {
        std::size_t end = lines.find("\r\n");
        if (end == std::string_view::npos) end = lines.size();
        WriteText(lines.substr(0, end));
        if (end < lines.size()) EndLine();
        lines.remove_prefix(std::min(lines.size(), end + 2));
    }
}

void PrinterChannel::WriteNumber(long value) {
    WriteText(SignedNumber(value));
}

void PrinterChannel::TabTo(int column) {
    if (column < 1 || column > kPrintColumns) Raise(code::kIllegalFunctionCall);
    if (column_ > column) EndLine();
    if (column_ < column) {
        if (!stream_) Open();
        pending_.append(static_cast<std::size_t>(column - column_), ' ');
        column_ = column;
    }
}

int PrinterChannel::EndBlock(const std::function<bool()>& stopRequested) {
    if (!stream_ || pending_.empty()) return 0;
    blockEnds_.push_back(pending_.size());
    if (pending_.size() < (stream_->isFile ? kFileBatch : kPrinterBatch)) return 0;
    return Send(stopRequested);
}

void PrinterChannel::EndJob() {
    if (!stream_) {
        pending_.clear();
        blockEnds_.clear();
        return;
    }
    Send({});
    std::unique_ptr<Stream> job = std::move(stream_);
    if (!job->command) {
        const int fd = std::exchange(job->fd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            Fail(CodeForWriteErrno(errno, -1), SystemError("cannot write to " + job->name, errno));
        return;
    }
    const auto outcome =
        job->command->Finish(PrinterClock::now() + std::chrono::milliseconds(timeLimitMs_));
    switch (outcome.how) {
        case PrintProcess::End::Exited:
            if (Failed(outcome.status))
                Fail(kUnavailable,
                     CommandEnd(job->name, outcome.status, job->command->tail().Line()));
            return;
        case PrintProcess::End::TimeUp:
            leftRunning_.push_back(job->command->LeftRunning());
            return;
        case PrintProcess::End::ExitRequested:
            leftRunning_.push_back(job->command->LeftRunning());
            ExitForPendingSignal();
    }
}

void PrinterChannel::AbandonJob() {
    pending_.clear();
    blockEnds_.clear();
    const std::unique_ptr<Stream> job = std::move(stream_);
    if (job && job->command) job->command->Stop();
}

}  // namespace tabulon
