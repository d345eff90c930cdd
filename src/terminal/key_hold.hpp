#pragma once
// The keys typed while the terminal is too small for the screen: kept, in
// the order typed, to act once it is large enough, but only up to a bound,
// so that a long paste or a key held down neither grows the memory without
// end nor replays for minutes afterwards. Ctrl+C among them is the way out
// of the wait rather than a key to keep.

#include <cstddef>
#include <deque>
#include <optional>

#include "console/key_decoder.hpp"
#include "console/keystroke.hpp"

namespace tabulon {

class KeyHold {
  public:
    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit KeyHold(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    enum class Collected { Held, Leave };
    // Takes every whole key the decoder has ready. Stops at a Ctrl+C
    // (Leave; the keys after it stay in the decoder). Keys past the bound
    // are dropped and counted.
    Collected Collect(KeyDecoder& decoder, KeyDecoder::Clock::time_point now);

    // The oldest key held, which is then no longer held.
    std::optional<Keystroke> Take();

    std::size_t size() const { return keys_.size(); }
    std::size_t dropped() const { return dropped_; }  // since the hold was made

  private:
    std::size_t capacity_;
    std::deque<Keystroke> keys_;
    std::size_t dropped_ = 0;
};

}  // namespace tabulon
