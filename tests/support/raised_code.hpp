#pragma once
// The RunError a call raises: its code, or 0 when it returns normally; or
// the whole error.

#include <optional>

#include "base/run_error.hpp"

namespace tabulon::test {

template <class F>
int RaisedCode(F&& call) {
    try {
        call();
    } catch (const RunError& e) {
        return e.code();
    }
    return 0;
}

template <class F>
std::optional<RunError> Raised(F&& call) {
    try {
        call();
    } catch (const RunError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace tabulon::test
