#pragma once
// Card numbers as the delete command takes them: a number N, or a range
// N-M with N at most M, each from 1 to 32767, the numbers a card can have.

#include <optional>
#include <string_view>
#include <vector>

namespace tabulon::cli {

struct CardRange {
    int first = 0;
    int last = 0;
    bool operator==(const CardRange&) const = default;
};

// nullopt when the word is neither: not digits, 0, past 32767, a range
// that runs backwards or lacks an end.
std::optional<CardRange> ParseCardRange(std::string_view word);

// Every number of the ranges, ascending, each once however often given.
std::vector<int> NumbersOf(const std::vector<CardRange>& ranges);

}  // namespace tabulon::cli
