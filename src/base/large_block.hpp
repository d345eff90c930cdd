#pragma once
// Memory for a whole card file at once, mapped fresh and not cleared (it is
// read into at once), in ordinary 4 KiB pages. Not in 2 MiB pages: where the
// system gives free memory back to a host (a virtual machine with free page
// reporting), a huge page must first be fetched back from the host, and
// faulting one in then takes several milliseconds, so that a sort of a full
// file took 15 ms one time and 50 ms the next; ordinary pages cost the same
// every time.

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
};

}  // namespace tabulon
