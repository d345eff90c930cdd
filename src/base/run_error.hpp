#pragma once
// The one exception type of TABULON: a numbered run-time error. It unwinds
// from wherever the failure happened to the main loop, which shows the
// ProblemBox for its code and starts over at the main menu.

#include <exception>

namespace tabulon {

// The codes the program raises. Seven of them have a message of their own in
// the ProblemBox; all others show the general message.
namespace code {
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
    explicit RunError(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "TABULON run-time error"; }

  private:
    int code_;
};

[[noreturn]] inline void Raise(int code) {
    throw RunError(code);
}

// Maps an errno value from a file operation to its run-time error code.
int CodeForFileErrno(int err);

}  // namespace tabulon
