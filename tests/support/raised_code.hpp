#pragma once
// The code of the RunError a call raises, or 0 when it returns normally.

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

}  // namespace tabulon::test
