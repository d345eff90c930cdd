/*
 * Builds the text of a run-time error once, at construction, and sorts errno values into the
 * program's own codes. RaiseFileErrno joins the two, taking code and cause from the same errno
 * value.
 */
#include "base/run_error.hpp"

#include <cerrno>
#include <cstring>

namespace tabulon {

RunError::RunError(int code, std::string file, std::string cause)
    : code_(code), file_(std::move(file)), cause_(std::move(cause)) {
    // Works from the members, because the parameters have already been moved from.
    message_ = file_;
    if (!file_.empty() && !cause_.empty()) message_ += ": ";
    message_ += cause_;
    // With neither file nor cause, code 61 reads "run-time error 61".
    if (message_.empty()) message_ = "run-time error " + std::to_string(code_);
}

std::string FileErrnoText(int err) {
    if (err == ELOOP) return "a symbolic link, which TABULON does not follow";
    return std::strerror(err);
}

void RaiseFileErrno(int err, std::string file) {
    throw RunError(CodeForFileErrno(err), std::move(file), FileErrnoText(err));
}

int CodeForFileErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return code::kFileNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return code::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return code::kPermissionDenied;
        case ENOMEM:
            return code::kOutOfMemory;
        default:
            // Any other value, ELOOP and EIO among them, counts as a path access error.
            return code::kPathAccess;
    }
}

}  // namespace tabulon
