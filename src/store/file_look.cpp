/*
 * Puts what a look found into words, or raises it as a RunError; a Missing look passes
 * RequireRead, so a caller that needs the file must test for that itself.
 */
#include "store/file_look.hpp"

#include "base/run_error.hpp"

namespace tabulon {
namespace {

constexpr const char* kNotRegular = "not a regular file";

}  // namespace

std::string LookProblem(const FileLook& look) {
    return look.name + ": " +
           (look.state == FileLook::State::NotRegular ? kNotRegular : FileErrnoText(look.error));
}

void RequireRead(const FileLook& look) {
    if (look.state == FileLook::State::Failed) RaiseFileErrno(look.error, look.name);
    if (look.state == FileLook::State::NotRegular) Raise(code::kPathAccess, look.name, kNotRegular);
}

}  // namespace tabulon
