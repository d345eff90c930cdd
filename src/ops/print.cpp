#include "ops/operations.hpp"

namespace tabulon {

// Not built yet: returns straight to the main menu.
void PrintRecords(Session&) {}

}  // namespace tabulon
