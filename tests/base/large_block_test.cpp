// A large block is usable to its last byte whatever its size, around page
// boundaries too, and moving it hands the memory over.

#include "base/large_block.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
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

// The VmFlags line of the mapping that holds `p`, from /proc/self/smaps.
std::string MappingFlags(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find('-') < 17) {
            inside = at >= from && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

// Ordinary pages, never huge ones: faulting in a huge page that a virtual
// machine's host has taken back costs milliseconds, which once made SORT's
// time vary threefold from one run to the next.
TEST(LargeBlock, AsksForOrdinaryPages) {
    LargeBlock block(std::size_t{32767} * 283);
    std::memset(block.data(), 1, block.size());
    const std::string flags = MappingFlags(block.data());
    ASSERT_FALSE(flags.empty());
    EXPECT_NE(flags.find(" nh"), std::string::npos) << flags;  // MADV_NOHUGEPAGE
    EXPECT_EQ(flags.find(" hg"), std::string::npos) << flags;  // MADV_HUGEPAGE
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
