#pragma once
// Where new cards go and what the counter becomes, for every writer that
// adds cards to the record file (ADD RECORD, import): one rule for all.
//
// The counter holds the number of the last card added. Without a counter
// file, an empty record file counts as none added; beside any stored bytes
// its absence is refused, so that nothing there is written over. A counter
// ahead of the whole cards is refused; one behind them is passed over, so
// that no card is written over. The new cards follow the numbered cards: a
// partial last card of half a card or more, which FIND, PRINT, BROWSE,
// SORT and export all show as a card with its missing bytes as code 0, is
// kept as just that card, completed with code 0; a shorter one, which none
// of them shows, is written over. And while SORT's work file holds the only
// copy of the cards, nothing is added beside it: the cards there would be
// discarded as stale by the next SORT.

#include <cstdint>
#include <optional>

#include "store/directory_facts.hpp"
#include "store/record_count.hpp"

namespace tabulon {

// What the plan is made from.
struct AppendState {
    std::int64_t recordLength = 0;
    std::optional<std::int16_t> counter;  // nullopt: no counter file
    std::int64_t sortWorkLength = 0;      // of SORT's work file, when a regular file is there
};

enum class AppendRefusal { SortCopyOnly, CounterMissing, CounterAhead };

struct AppendPlan {
    RecordCount cards;  // of the record file now
    bool counterFile = false;
    std::int16_t counter = 0;   // the counter now, 0 without a counter file
    bool sortCopyOnly = false;  // SORT's work file holds the only copy of the cards
    int first = 1;              // the number of the first card added
    int room = 0;               // how many cards can still be numbered

    // Each rule on its own, for a report of all that hold.
    bool CounterMissing() const {
        return !counterFile && (cards.whole > 0 || cards.partialBytes > 0);
    }
    bool CounterAhead() const { return counter > cards.whole; }
    bool CounterBehind() const { return counter < cards.whole; }
    // The first rule that refuses adding, if any.
    std::optional<AppendRefusal> refusal() const;
    // The partial last card is kept as a whole card ahead of the new ones.
    bool completesPartial() const { return cards.partialNumbered(); }
};

AppendPlan PlanAppend(const AppendState& state);
// From the facts of the directory; a counter that holds no number counts
// as none (a reader refuses it before planning).
AppendPlan PlanAppend(const DirectoryFacts& facts);

// Raises the plan's refusal as ADD RECORD shows it (a counter missing: 53,
// file not found; the others: 63, bad record number), or 6 (overflow) when
// fewer than `cards` can still be numbered.
void RequireAppendable(const AppendPlan& plan, int cards);

}  // namespace tabulon
