/*
 * Gathers cards in one stretch of memory that is either refilled block by block or doubled as it
 * fills. Finish must follow the last card, or a part-filled block is never handed on.
 */
#include "store/card_sink.hpp"

#include <algorithm>
#include <cstring>

namespace tabulon {

CardSink::CardSink(std::size_t blockCards) : blockCards_(blockCards) {}

void CardSink::MakeRoom() {
    // The room is 0 before the first card, so that call goes on to allocate the block.
    if (blockCards_ > 0 && room_ == blockCards_) {
        HandOn(held());
        held_ = 0;
        return;
    }
    // Fresh memory is left unset: every byte of a card is written before it
    // is handed on.
    const std::size_t room = blockCards_ > 0 ? blockCards_ : std::max<std::size_t>(64, room_ * 2);
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kCardSize * room + kCardSlack);
    if (held_ > 0) std::memcpy(bytes.get(), bytes_.get(), kCardSize * held_);
    bytes_ = std::move(bytes);
    room_ = room;
}

void CardSink::AddCards(std::string_view bytes, std::size_t count) {
    for (std::size_t at = 0; at < count * kCardSize; at += kCardSize) {
        std::uint8_t* card = Add();
        // With 300 bytes and a count of 2, the second card gets 17 bytes and 266 zeros.
        const std::size_t there = at < bytes.size() ? std::min(kCardSize, bytes.size() - at) : 0;
        if (there > 0) std::memcpy(card, bytes.data() + at, there);
        std::memset(card + there, 0, kCardSize - there);
    }
}

void CardSink::Finish() {
    if (blockCards_ == 0 || held_ == 0) return;
    HandOn(held());
    held_ = 0;
}

void CardSink::HandOn(std::string_view) {}

}  // namespace tabulon
