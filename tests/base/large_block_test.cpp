// A large block is usable to its last byte whatever its size, around the
// huge-page boundaries it is cut to, and moving it hands the memory over.

#include "base/large_block.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace tabulon {
namespace {

TEST(LargeBlock, EveryByteIsUsable) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    for (std::size_t size :
         {std::size_t{1}, kHuge - 1, kHuge, kHuge + 1, std::size_t{32767} * 283}) {
        LargeBlock block(size);
        ASSERT_NE(block.data(), nullptr) << size;
        EXPECT_EQ(block.size(), size);
        std::memset(block.data(), 0xA5, size);
        EXPECT_EQ(block.data()[0], 0xA5);
        EXPECT_EQ(block.data()[size - 1], 0xA5) << size;
    }
    EXPECT_EQ(LargeBlock(0).size(), 0u);
}

TEST(LargeBlock, MovingHandsTheMemoryOver) {
    LargeBlock first(1000);
    first.data()[999] = 7;
    std::uint8_t* const data = first.data();
    LargeBlock second(std::move(first));
    EXPECT_EQ(second.data(), data);
    EXPECT_EQ(second.data()[999], 7);
    EXPECT_EQ(first.data(), nullptr);  // and its destructor releases nothing
}

}  // namespace
}  // namespace tabulon
