/*
 * Supplies input a block at a time from memory or from a descriptor; a block shorter than asked
 * for is normal, and only 0 bytes mean the end.
 */
#include "cli/byte_source.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/command_failure.hpp"

namespace tabulon::cli {

std::size_t StringSource::ReadSome(char* buf, std::size_t n) {
    // With chunk 3 and 5 bytes left, successive calls give 3, 2 and then 0.
    const std::size_t k = std::min({n, chunk_, text_.size()});
    text_.copy(buf, k);
    text_.remove_prefix(k);
    return k;
}

std::size_t DescriptorSource::ReadSome(char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        // A signal can interrupt a read before any byte arrives; trying again keeps that from
        // ending the input or failing the command.
        if (errno != EINTR) throw CommandFailure{FileProblem(shown_, errno)};
    }
}

}  // namespace tabulon::cli
