/*
 * Moves decoded keys into a bounded queue and hands them back oldest first.
 */
#include "terminal/key_hold.hpp"

namespace tabulon {

KeyHold::Collected KeyHold::Collect(KeyDecoder& decoder, KeyDecoder::Clock::time_point now) {
    while (auto key = decoder.Next(now)) {
        // Tested before the bound, so that Ctrl+C still gets out when the queue is full.
        if (*key == Keystroke::Char(ch::Ctrl('c'))) return Collected::Leave;
        if (keys_.size() < capacity_) {
            keys_.push_back(std::move(*key));
        } else {
            ++dropped_;
        }
    }
    return Collected::Held;
}

std::optional<Keystroke> KeyHold::Take() {
    if (keys_.empty()) return std::nullopt;
    Keystroke key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace tabulon
