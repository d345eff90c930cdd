#pragma once
// What one look at a card file found, as a value that can be put into
// words afterwards: nothing at the name, a regular file and its size,
// something else there (a FIFO, a device, a directory), or a call that
// failed with the system's error number (a link at the name among them,
// which is never followed: ELOOP).

#include <cstdint>
#include <string>

namespace tabulon {

struct FileLook {
    enum class State { Missing, Regular, NotRegular, Failed };

    std::string name;
    State state = State::Missing;
    std::int64_t size = 0;  // of a regular file
    int error = 0;          // errno, when Failed

    bool missing() const { return state == State::Missing; }
    // Neither missing nor a regular file read without fault.
    bool failed() const { return state == State::NotRegular || state == State::Failed; }
};

// What a failed look found, in words: "name: the system's error text", or
// "name: not a regular file".
std::string LookProblem(const FileLook& look);

// Raises what a failed look found, as a RunError with its code, the file and
// those words; returns for a look that did not fail.
void RequireRead(const FileLook& look);

}  // namespace tabulon
