/*
 * Wires the program to test doubles and feeds it keys until it ends or they run out.
 */
#include "support/scenario.hpp"

#include <chrono>

#include "app/main_loop.hpp"
#include "console/key_decoder.hpp"

namespace tabulon::test {

// dir is declared before store and printer, so it exists when they use it here.
Scenario::Scenario(std::string printerTarget, FileSystem& fs)
    : store(dir.fd(), fs),
      printer(printerTarget.empty() ? dir.File("printer.out") : printerTarget) {}

Scenario& Scenario::TypeAtTerminal(std::string_view bytes) {
    KeyDecoder decoder;
    // Made-up times: the keys are asked for as of one second after the bytes, without waiting.
    const KeyDecoder::Clock::time_point sent{};
    decoder.Feed(bytes, sent);
    std::string script;
    while (auto key = decoder.Next(sent + std::chrono::seconds(1))) script += KeyName(*key);
    return Type(script);
}

std::optional<int> Scenario::Run() {
    try {
        return RunProgram(session);
    } catch (const ScriptEnded&) {
        return std::nullopt;
    }
}

}  // namespace tabulon::test
