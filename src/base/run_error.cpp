#include "base/run_error.hpp"

#include <cerrno>

namespace tabulon {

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
            return code::kPathAccess;
    }
}

}  // namespace tabulon
