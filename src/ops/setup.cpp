#include "ops/operations.hpp"

namespace tabulon {

// Not built yet: returns straight to the main menu.
void SetupTitles(Session&) {}

}  // namespace tabulon
