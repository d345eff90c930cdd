/*
 * Builds one shaded row and writes it to every screen row.
 */
#include "console/shaded_background.hpp"

#include "base/cp437.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {

void PaintShadedBackground(Console& c) {
    // Set first, as WriteAt is given no colours.
    c.SetColours(pc::kGreen, pc::kBlue);
    const std::string shade = Run(80, cp437::kMediumShade);
    for (int row = 25; row >= 1; --row) c.WriteAt(row, 1, shade);
}

}  // namespace tabulon
