#pragma once
// Takes a fuzz input apart byte by byte; past its end every read gives 0.

#include <cstddef>
#include <cstdint>

namespace tabulon::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - pos_; }
    std::uint8_t Byte() { return empty() ? 0 : data_[pos_++]; }
    // A value in [lo, hi].
    int Range(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace tabulon::fuzz
