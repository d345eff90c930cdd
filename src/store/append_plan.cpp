/*
 * Planning reads no file: it turns two file lengths and the counter into numbers, and the rules
 * are asked of the finished plan. The overload taking DirectoryFacts only fills an AppendState for
 * the other, so both keep the same rules. RequireAppendable comes last and turns the first
 * refusal, or too little room, into a run error.
 */
#include "store/append_plan.hpp"

#include <algorithm>

#include "base/run_error.hpp"
#include "store/leftovers.hpp"

namespace tabulon {

AppendPlan PlanAppend(const AppendState& state) {
    AppendPlan plan;
    plan.cards = CountRecords(state.recordLength);
    plan.counterFile = state.counter.has_value();
    plan.counter = state.counter.value_or(0);
    plan.sortCopyOnly = SortWorkFileIsOnlyCopy(plan.cards.numbered, state.sortWorkLength);
    plan.first = plan.cards.numbered + 1;
    // With 32760 cards numbered, 7 can follow; above 32767 the room stays 0 instead of going
    // negative.
    plan.room = std::max(0, kMaxRecordNumber - plan.cards.numbered);
    return plan;
}

std::optional<AppendRefusal> AppendPlan::refusal() const {
    if (sortCopyOnly) return AppendRefusal::SortCopyOnly;
    if (CounterMissing()) return AppendRefusal::CounterMissing;
    if (CounterAhead()) return AppendRefusal::CounterAhead;
    return std::nullopt;
}

AppendPlan PlanAppend(const DirectoryFacts& facts) {
    AppendState state;
    if (facts.recordFile.state == FileLook::State::Regular)
        state.recordLength = facts.recordFile.size;
    if (facts.counter == CounterState::Number) state.counter = facts.counterValue;
    if (facts.sortWorkFile().state == FileLook::State::Regular)
        state.sortWorkLength = facts.sortWorkFile().size;
    return PlanAppend(state);
}

void RequireAppendable(const AppendPlan& plan, int cards) {
    const std::optional<AppendRefusal> refusal = plan.refusal();
    // An empty optional equals no enumerator, so an accepted plan goes on to the room check.
    if (refusal == AppendRefusal::CounterMissing) Raise(code::kFileNotFound);
    if (refusal) Raise(code::kBadRecordNumber);
    if (plan.room < cards) Raise(code::kOverflow);
}

}  // namespace tabulon
