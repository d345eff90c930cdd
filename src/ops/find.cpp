#include "ops/operations.hpp"

namespace tabulon {

// Not built yet: returns straight to the main menu.
void FindRecord(Session&) {}

}  // namespace tabulon
