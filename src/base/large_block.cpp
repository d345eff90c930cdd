#include "base/large_block.hpp"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace tabulon {

LargeBlock::LargeBlock(std::size_t size) : size_(size) {
    if (size == 0) return;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only advice, for systems that would give the block huge pages unasked.
    madvise(p, size, MADV_NOHUGEPAGE);
    data_ = static_cast<std::uint8_t*>(p);
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock::~LargeBlock() {
    if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace tabulon
