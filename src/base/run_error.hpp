#pragma once
// The one exception type of TABULON: a numbered run-time error with its
// cause. It unwinds from wherever the failure happened to the main loop,
// which shows the ProblemBox for its code alone and starts over at the main
// menu; the command line says the cause.

#include <exception>
#include <string>
#include <utility>

namespace tabulon {

// The codes the program raises. Seven of them have a message of their own in
// the ProblemBox; all others show the general message.
namespace code {
// The command line's own refusals (bad input, a directory in use), which
// the screens never show.
inline constexpr int kCommandRefused = 1;
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfRange = 9;
inline constexpr int kInternalError = 51;  // a failure of the program itself
inline constexpr int kTypeMismatch = 13;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathAccess = 75;
}  // namespace code

class RunError : public std::exception {
  public:
    // file: the file, device or printer concerned ("" when none); cause: why,
    // in words (the system's error text, a print command's status and the
    // last line it wrote), raised where the failure happens.
    explicit RunError(int code, std::string file = {}, std::string cause = {});
    int code() const { return code_; }
    const std::string& file() const { return file_; }
    const std::string& cause() const { return cause_; }
    // "FILE: CAUSE" as far as they are known, else the code's number.
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    int code_;
    std::string file_;
    std::string cause_;
    std::string message_;
};

[[noreturn]] inline void Raise(int code) {
    throw RunError(code);
}

[[noreturn]] inline void Raise(int code, std::string file, std::string cause) {
    throw RunError(code, std::move(file), std::move(cause));
}

// Maps an errno value from a file operation to its run-time error code.
int CodeForFileErrno(int err);

// The system's words for an errno value of a file operation.
std::string FileErrnoText(int err);

// The RunError of a failed system call on `file`: its code and the system's words.
[[noreturn]] void RaiseFileErrno(int err, std::string file);

}  // namespace tabulon
