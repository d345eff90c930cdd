#pragma once
// Cards added through the slots, as ADD RECORD adds them: the plan made
// from the record file in slot 1, the counter and SORT's work file, and the
// cards then stored with the counter that numbers them (see
// counted_write.hpp), so that a failure stores none of them.

#include <span>

#include "store/append_plan.hpp"
#include "store/card_record.hpp"
#include "store/card_store.hpp"

namespace tabulon {

// With slots 1 and 2 closed: opens the record file in slot 1 (made when
// missing; it stays open), reads the counter and the length of SORT's work
// file through slot 2, and raises the plan's refusal for `cards` new cards
// (see RequireAppendable); a failure to read raises its code. A fresh
// directory's counter file is then made, holding 0, so that a crash after
// the cards are written leaves a counter behind them, which is passed over,
// rather than cards without a counter, which are refused.
AppendPlan PrepareAppend(CardStore& store, int cards);

// Stores the cards after the numbered ones, the counter following them.
void AppendCards(CardStore& store, const AppendPlan& plan, std::span<const CardRecord> cards);

}  // namespace tabulon
