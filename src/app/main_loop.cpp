#include "app/main_loop.hpp"

#include <new>

#include "app/error_trap.hpp"
#include "app/main_screen.hpp"
#include "base/run_error.hpp"
#include "console/colours.hpp"
#include "console/message_box.hpp"
#include "ops/operations.hpp"

namespace tabulon {
namespace {

void RunOperation(MenuItem item, Session& s) {
    switch (item) {
        case MenuItem::Find:
            FindRecord(s);
            break;
        case MenuItem::Add:
            AddRecord(s);
            break;
        case MenuItem::Browse:
            BrowseRecords(s);
            break;
        case MenuItem::Sort:
            SortRecords(s);
            break;
        case MenuItem::Print:
            PrintRecords(s);
            break;
        case MenuItem::Setup:
            SetupTitles(s);
            break;
        case MenuItem::Help:
            ShowHelp(s);
            break;
        case MenuItem::Quit:
            break;
    }
}

}  // namespace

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
            MenuItem item = ShowMainMenu(s.console);
            if (item == MenuItem::Quit) {
                if (ConfirmQuit(s.console)) {
                    s.console.Present();
                    return 0;
                }
                continue;
            }
            RunOperation(item, s);
            continue;
        } catch (const RunError& e) {
            code = e.code();
        } catch (const std::bad_alloc&) {
            code = code::kOutOfMemory;
        } catch (const std::exception&) {
            code = code::kInternalError;
        }
        ProblemBox(s.console, MessageForCode(code));
    }
}

}  // namespace tabulon
