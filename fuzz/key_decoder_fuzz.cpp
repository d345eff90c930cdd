// The key decoder fed any bytes, in any pieces, at any pace, with any learned
// sequences. Every keystroke it gives is one character or code 0 and a scan
// code; it never holds bytes without a deadline to decide them by, so a key
// wait can never block on bytes already read; and once the escape delay has
// passed, everything fed comes out. Plain printable text comes out as itself.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/key_decoder.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"

namespace {

using namespace tabulon;
using Clock = KeyDecoder::Clock;

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckKey(const Keystroke& k) {
    Check(k.text.size() == 1 || k.text.size() == 2);
    if (k.text.size() == 2) Check(k.text[0] == '\0');
}

// Takes every key that is ready now.
void Drain(KeyDecoder& d, Clock::time_point now, std::vector<Keystroke>& out, std::size_t limit) {
    while (auto k = d.Next(now)) {
        CheckKey(*k);
        out.push_back(*k);
        Check(out.size() <= limit);  // never more keys than bytes
    }
    if (d.HasBytes()) Check(d.Deadline().has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto delay = std::chrono::milliseconds(in.Range(1, 50));
    KeyDecoder decoder(delay);

    // Learned sequences, as a terminal description may give them.
    const int learned = in.Range(0, 3);
    for (int i = 0; i < learned; ++i) {
        std::string seq;
        const int n = in.Range(0, 6);
        for (int j = 0; j < n; ++j) seq += static_cast<char>(in.Byte());
        decoder.AddSequence(seq, Keystroke::Extended(in.Byte()));
    }

    Clock::time_point now{};
    std::vector<Keystroke> keys;
    std::string fed;
    const std::size_t limit = in.left();
    while (!in.empty()) {
        const std::uint8_t control = in.Byte();
        const std::size_t n = std::min<std::size_t>(1 + control % 16, in.left());
        std::string piece;
        for (std::size_t i = 0; i < n; ++i) piece += static_cast<char>(in.Byte());
        decoder.Feed(piece, now);
        fed += piece;
        Drain(decoder, now, keys, limit);
        // Sometimes the next bytes follow at once, sometimes after the delay.
        static constexpr int kPaces[] = {0, 0, 1, 10, 24, 26, 100, 1000};
        now += std::chrono::milliseconds(kPaces[(control >> 4) % 8]);
        Drain(decoder, now, keys, limit);
    }
    // Long after the last byte nothing may stay undecided.
    for (int round = 0; round < 4 && decoder.HasBytes(); ++round) {
        now += std::chrono::seconds(1);
        Drain(decoder, now, keys, limit);
    }
    Check(!decoder.HasBytes());
    Check(!decoder.Next(now + std::chrono::seconds(10)).has_value());

    bool plain = learned == 0;
    for (char c : fed) plain = plain && c >= 32 && c <= 126;
    if (plain) {
        Check(keys.size() == fed.size());
        for (std::size_t i = 0; i < fed.size(); ++i) Check(keys[i] == Keystroke::Char(fed[i]));
    }
    return 0;
}
