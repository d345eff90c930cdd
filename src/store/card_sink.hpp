#pragma once
// Where a reader of cards puts them as it reads them, 283 bytes each in the
// record file's form. A sink holds every card, or only a block of them at a
// time, handing each full block on (import writes them to the new record
// file as they come, so that it needs no memory for the whole file).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "store/card_record.hpp"

namespace tabulon {

// The cards in a MiB, less a little: a block that a sink hands on whole.
inline constexpr std::size_t kCardsPerBlock = 3705;
// The bytes past a card from Add that its writer may write over (what lies
// there is written again, or never handed on): room for a value written
// whole, as import's quick way writes them.
inline constexpr std::size_t kCardSlack = 64;

class CardSink {
  public:
    // Holds every card: held() has them all.
    CardSink() = default;
    // Holds at most `blockCards` at a time; a full block is handed on.
    explicit CardSink(std::size_t blockCards);
    virtual ~CardSink() = default;
    CardSink(const CardSink&) = delete;
    CardSink& operator=(const CardSink&) = delete;

    // Room for one more card at the end, its bytes unset, with kCardSlack
    // bytes past it: valid until the next call. Throws what handing a block on throws. Called for
    // every card of an import, so it is kept small.
    std::uint8_t* Add() {
        if (held_ == room_) MakeRoom();
        ++count_;
        return bytes_.get() + kCardSize * held_++;
    }
    // Takes back the card Add gave last.
    void DropLast() {
        --held_;
        --count_;
    }
    // The first `count` cards of `bytes` at the end; what `bytes` lacks of
    // them (a partial last card, or more) as code 0.
    void AddCards(std::string_view bytes, std::size_t count);
    // Hands on what is held, for a sink that holds a block at a time.
    void Finish();

    std::int64_t count() const { return count_; }
    // The cards not handed on yet.
    std::string_view held() const {
        return {reinterpret_cast<const char*>(bytes_.get()), kCardSize * held_};
    }

  private:
    static constexpr std::size_t kCardSize = kRecordSize;

    // Hands on a full block, or makes the room of a sink that holds every
    // card twice as large.
    void MakeRoom();
    // What becomes of a full block: by default it is forgotten, for a sink
    // that only counts (a dry run).
    virtual void HandOn(std::string_view cards);

    std::size_t blockCards_ = 0;  // 0: every card is held
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t room_ = 0;  // in cards
    std::size_t held_ = 0;
    std::int64_t count_ = 0;
};

}  // namespace tabulon
