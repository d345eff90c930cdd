#include "console/shaded_background.hpp"

#include "base/cp437.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {

namespace {
constexpr int kShadeFg = pc::kGreen;
constexpr int kShadeBg = pc::kBlue;
}  // namespace

void PaintShadedBackground(Console& c) {
    c.SetColours(kShadeFg, kShadeBg);
    const std::string shade = Run(kColumns, cp437::kMediumShade);
    for (int row = kRows; row >= 1; --row) c.WriteAt(row, 1, shade);
}

}  // namespace tabulon
