#pragma once
// A command run in the test process with its standard output and standard
// error caught in memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "cli/output.hpp"

namespace tabulon::test {

struct Caught {
    int status = 0;
    std::string out, err;
};

inline std::string ReadBack(int fd) {
    std::string bytes;
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(got));
        at += got;
    }
    return bytes;
}

// Runs `command` with an Output to memory and standard error redirected.
inline Caught Catch(const std::function<int(cli::Output&)>& command) {
    const int out = memfd_create("out", MFD_CLOEXEC);
    const int err = memfd_create("err", MFD_CLOEXEC);
    std::fflush(stderr);
    const int savedErr = dup(STDERR_FILENO);
    dup2(err, STDERR_FILENO);
    cli::Output output(out);
    Caught caught;
    caught.status = command(output);
    std::fflush(stderr);
    dup2(savedErr, STDERR_FILENO);
    close(savedErr);
    caught.out = ReadBack(out);
    caught.err = ReadBack(err);
    close(out);
    close(err);
    return caught;
}

}  // namespace tabulon::test
