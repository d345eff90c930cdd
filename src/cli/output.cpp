/*
 * Add lets a command's text gather in the caller's string until it holds 256 KiB, and the rest
 * waits for Flush; a flush empties the string even when the write failed.
 */
#include "cli/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.hpp"

namespace tabulon::cli {
namespace {

constexpr std::size_t kBlock = 1 << 18;

}  // namespace

int Output::Add(std::string& text) {
    if (text.size() < kBlock) return 0;
    return Flush(text);
}

int Output::Flush(std::string& text) {
    const int status = Send(text);
    text.clear();
    return status;
}

int Output::Send(std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EPIPE) return kClosedPipeStatus;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so a full disk is named instead.
            Say(std::string("standard output: ") + std::strerror(put < 0 ? errno : ENOSPC));
            return 1;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

}  // namespace tabulon::cli
