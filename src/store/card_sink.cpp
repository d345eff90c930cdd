#include "store/card_sink.hpp"

#include <cstring>

#include "store/card_record.hpp"

namespace tabulon {

std::uint8_t* CardSink::Add() {
    constexpr std::size_t size = kRecordSize;
    if (held_.size() / size >= blockCards_) {
        HandOn(held_);
        held_.clear();
    }
    if (held_.capacity() < held_.size() + size && blockCards_ != SIZE_MAX)
        held_.reserve(blockCards_ * size);
    held_.resize(held_.size() + size);
    ++count_;
    return reinterpret_cast<std::uint8_t*>(held_.data() + held_.size() - size);
}

void CardSink::DropLast() {
    held_.resize(held_.size() - kRecordSize);
    --count_;
}

void CardSink::AddCards(std::string_view cards) {
    for (std::size_t at = 0; at + kRecordSize <= cards.size(); at += kRecordSize)
        std::memcpy(Add(), cards.data() + at, kRecordSize);
}

void CardSink::Finish() {
    if (blockCards_ == SIZE_MAX || held_.empty()) return;
    HandOn(held_);
    held_.clear();
}

void CardSink::HandOn(std::string_view) {}

}  // namespace tabulon
