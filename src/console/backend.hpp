#pragma once
// Where the Console's picture and sounds go and where its keys come from.
// The terminal backend and the headless backend of the tests differ only here.

#include "console/keystroke.hpp"
#include "console/screen.hpp"

namespace tabulon {

class Backend {
  public:
    virtual ~Backend() = default;

    // Shows the picture; called before every key wait and before long work.
    virtual void Present(const Screen& screen) = 0;
    // The next whole keystroke. With wait false it returns at once (empty when
    // no key is waiting); with wait true it blocks without using the CPU.
    virtual Keystroke ReadKey(bool wait) = 0;
    virtual void Beep() = 0;
    virtual void Alert() = 0;
};

}  // namespace tabulon
