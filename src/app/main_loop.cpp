/*
 * Runs the menu until the user confirms quitting, turning each caught exception into an error code
 * whose message is shown before the menu comes back.
 */
#include "app/main_loop.hpp"

#include <new>

#include "app/error_trap.hpp"
#include "app/main_screen.hpp"
#include "base/run_error.hpp"
#include "console/colours.hpp"
#include "console/message_box.hpp"

namespace tabulon {

bool ConfirmQuit(Console& c) {
    if (MessageBox(c, "     OK to Exit?", kOkCancel) != answer::kOk) return false;
    c.SetColours(pc::kPlainFg, pc::kPlainBg);
    c.ClearTextArea();
    return true;
}

int RunProgram(Session& s) {
    s.colours = FormColours{};
    s.console.SetColours(pc::kPlainFg, pc::kPlainBg);
    s.console.ClearTextArea();
    for (;;) {
        int code = 0;
        try {
            const MenuItem& item = ShowMainMenu(s.console);
            if (item.run == nullptr) {
                if (ConfirmQuit(s.console)) {
                    // The loop returns without another console call, so the cleared screen is
                    // presented here.
                    s.console.Present();
                    return 0;
                }
                continue;
            }
            item.run(s);
            continue;
        } catch (const RunError& e) {
            code = e.code();
        } catch (const std::bad_alloc&) {
            // bad_alloc derives from std::exception, so its handler has to come before the general
            // one to keep its own code.
            code = code::kOutOfMemory;
        } catch (const std::exception&) {
            code = code::kInternalError;
        }
        ProblemBox(s.console, MessageForCode(code));
    }
}

}  // namespace tabulon
