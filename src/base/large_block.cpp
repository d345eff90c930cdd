#include "base/large_block.hpp"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace tabulon {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

LargeBlock::LargeBlock(std::size_t size) : size_(size) {
    if (size == 0) return;
    // Mapped with a huge page of room to spare, then cut to start and end on
    // huge-page boundaries, as only whole aligned huge pages can be used.
    const std::size_t wanted = RoundUp(size, kHugePage);
    const std::size_t room = wanted + kHugePage;
    void* p = mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(p);
    auto* aligned = reinterpret_cast<std::uint8_t*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage));
    if (aligned != start) munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = room - static_cast<std::size_t>(aligned - start) - wanted;
    if (tail > 0) munmap(aligned + wanted, tail);
    // Only advice: without huge pages the block works the same, only slower.
    madvise(aligned, wanted, MADV_HUGEPAGE);
    data_ = aligned;
    mapped_ = wanted;
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

LargeBlock::~LargeBlock() {
    if (mapped_ > 0) munmap(data_, mapped_);
}

}  // namespace tabulon
