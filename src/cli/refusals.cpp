/*
 * Keeps refusals and their hints in two vectors that run side by side, and makes the lines a user
 * reads from them. SortSince may reorder the tail added for one row before Lines puts each hint on
 * the first line that has it.
 */
#include "cli/refusals.hpp"

#include <algorithm>
#include <numeric>
#include <set>

namespace tabulon::cli {

// Both vectors grow together, as index i must mean the same refusal in each.
void Refusals::Keep(CsvError e, std::string_view hint) {
    kept_.push_back(std::move(e));
    hints_.push_back(hint);
}

// mark is a size that kept_ had earlier, so it must not exceed the present one. Entries before it
// stay where they are.
void Refusals::SortSince(std::size_t mark) {
    if (kept_.size() - mark < 2) return;
    std::vector<std::size_t> order(kept_.size() - mark);
    std::iota(order.begin(), order.end(), mark);
    // Stable, so that two refusals at the same place keep the order they were added in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(kept_[a].line, kept_[a].column) <
               std::pair(kept_[b].line, kept_[b].column);
    });
    std::vector<CsvError> kept;
    std::vector<std::string_view> hints;
    for (const std::size_t i : order) {
        kept.push_back(std::move(kept_[i]));
        hints.push_back(hints_[i]);
    }
    std::move(kept.begin(), kept.end(), kept_.begin() + static_cast<std::ptrdiff_t>(mark));
    std::copy(hints.begin(), hints.end(), hints_.begin() + static_cast<std::ptrdiff_t>(mark));
}

std::vector<std::string> Refusals::Lines() const {
    std::vector<std::string> lines;
    std::set<std::string_view> hinted;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        lines.push_back(Described(kept_[i]));
        if (!hints_[i].empty() && hinted.insert(hints_[i]).second) lines.back() += hints_[i];
    }
    // With 25 counted and 20 kept, the last line is "and 5 more".
    const auto more = count_ - static_cast<std::int64_t>(kept_.size());
    if (more > 0) lines.push_back("and " + std::to_string(more) + " more");
    return lines;
}

}  // namespace tabulon::cli
