#pragma once
// Memory for a whole card file at once. It is not cleared (it is read into
// at once), and it is asked to be backed by 2 MiB pages where the system
// allows it: filling 9 MB then takes a handful of page faults instead of
// over two thousand, and going about it in sorted order few misses of the
// processor's address cache.

#include <cstddef>
#include <cstdint>

namespace tabulon {

class LargeBlock {
  public:
    explicit LargeBlock(std::size_t size);  // std::bad_alloc when there is no memory
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace tabulon
