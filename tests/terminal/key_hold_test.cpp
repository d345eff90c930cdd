#include "terminal/key_hold.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;

const Clock::time_point t0{};

// Every key the hold gives back, as one script.
std::string Drain(KeyHold& hold) {
    std::string out;
    while (auto key = hold.Take()) out += KeyName(*key);
    return out;
}

TEST(KeyHold, GivesBackWholeKeysInTheOrderTyped) {
    KeyDecoder decoder;
    KeyHold hold;
    // An arrow cut in two by the reads, and a letter in UTF-8.
    decoder.Feed("ab\x1b[", t0);
    EXPECT_EQ(hold.Collect(decoder, t0), KeyHold::Collected::Held);
    decoder.Feed("B\xc3\xbc", t0 + 1ms);
    EXPECT_EQ(hold.Collect(decoder, t0 + 1ms), KeyHold::Collected::Held);
    EXPECT_EQ(hold.size(), 4u);
    EXPECT_EQ(Drain(hold), "ab<down><#129>");
    EXPECT_FALSE(hold.Take());
}

TEST(KeyHold, KeepsTheFirstKeysUpToItsBoundAndDropsTheRest) {
    KeyDecoder decoder;
    KeyHold hold(3);
    decoder.Feed("abcde", t0);
    hold.Collect(decoder, t0);
    decoder.Feed("\x1b[Af", t0 + 1ms);
    hold.Collect(decoder, t0 + 1ms);
    EXPECT_EQ(hold.size(), 3u);
    EXPECT_EQ(hold.dropped(), 4u);
    EXPECT_FALSE(decoder.HasBytes());  // nothing piles up behind the hold either
    EXPECT_EQ(Drain(hold), "abc");
    // Room again once taken.
    decoder.Feed("g", t0 + 2ms);
    hold.Collect(decoder, t0 + 2ms);
    EXPECT_EQ(Drain(hold), "g");
}

TEST(KeyHold, DefaultBoundHoldsAFewThousandKeys) {
    KeyDecoder decoder;
    KeyHold hold;
    decoder.Feed(std::string(1 << 20, 'x'), t0);
    EXPECT_EQ(hold.Collect(decoder, t0), KeyHold::Collected::Held);
    EXPECT_EQ(hold.size(), KeyHold::kDefaultCapacity);
    EXPECT_EQ(hold.dropped(), (1u << 20) - KeyHold::kDefaultCapacity);
}

TEST(KeyHold, CtrlCAsksToLeaveAndIsNotHeld) {
    KeyDecoder decoder;
    KeyHold hold;
    decoder.Feed("ab\x03z", t0);
    EXPECT_EQ(hold.Collect(decoder, t0), KeyHold::Collected::Leave);
    EXPECT_EQ(Drain(hold), "ab");
    // Even with the hold full.
    KeyHold full(1);
    decoder.Feed("xy\x03", t0);
    EXPECT_EQ(full.Collect(decoder, t0), KeyHold::Collected::Leave);
}

// A lone Esc is only a key once the escape delay has passed.
TEST(KeyHold, IncompleteSequenceWaitsInTheDecoder) {
    KeyDecoder decoder;
    KeyHold hold;
    decoder.Feed("\x1b", t0);
    hold.Collect(decoder, t0);
    EXPECT_EQ(hold.size(), 0u);
    hold.Collect(decoder, t0 + 1s);
    EXPECT_EQ(Drain(hold), "<esc>");
}

}  // namespace
}  // namespace tabulon
