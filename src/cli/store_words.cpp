#include "cli/store_words.hpp"

#include "base/run_error.hpp"
#include "cli/command_failure.hpp"

namespace tabulon::cli {

std::string LookProblem(const FileLook& look) {
    if (look.state == FileLook::State::NotRegular) return look.name + ": not a regular file";
    return FileProblem(look.name, look.error);
}

std::string CodeProblem(int code) {
    switch (code) {
        case code::kDiskFull:
            return "the disk is full";
        case code::kPermissionDenied:
            return "permission denied";
        case code::kFileNotFound:
            return "not found";
        case code::kOutOfMemory:
            return "out of memory";
        case code::kPathAccess:
            return "not a plain file, or an input/output error";
        default:
            return "a file error (code " + std::to_string(code) + ")";
    }
}

std::string ReplaceProblem(const ReplaceFailure& f) {
    constexpr const char* kUnchanged = " (the card files are unchanged)";
    switch (f.step) {
        case ReplaceFailure::Step::RemovingLeftover:
            return "removing the leftover work file " + f.file + ": " + CodeProblem(f.code) +
                   kUnchanged;
        case ReplaceFailure::Step::Writing:
            return "writing " + f.file + ": " + CodeProblem(f.code) + kUnchanged;
        case ReplaceFailure::Step::Replacing:
            break;
    }
    return "replacing " + f.file + ": " + CodeProblem(f.code) +
           (f.notPutBack.empty() ? kUnchanged
                                 : "; and the old " + f.notPutBack +
                                       " could not be put back: " + CodeProblem(f.notPutBackCode));
}

}  // namespace tabulon::cli
