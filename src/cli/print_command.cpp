// print: placeholder until the printer's screen-free card loop lands.
#include "cli/commands.hpp"

namespace tabulon::cli {

int RunPrint(const Arguments&) {
    Say("print is not built yet");
    return 1;
}

}  // namespace tabulon::cli
