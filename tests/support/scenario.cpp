#include "support/scenario.hpp"

#include <chrono>

#include "app/main_loop.hpp"
#include "console/key_decoder.hpp"

namespace tabulon::test {

Scenario::Scenario(std::string printerTarget, FileSystem& fs)
    : store(dir.fd(), fs),
      printer(printerTarget.empty() ? dir.File("printer.out") : printerTarget) {}

Scenario& Scenario::TypeAtTerminal(std::string_view bytes) {
    KeyDecoder decoder;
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

std::string Plain(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (static_cast<unsigned char>(ch)) {
            case 201:
            case 187:
            case 200:
            case 188:
            case 218:
            case 191:
            case 192:
            case 217:
                out += '+';
                break;
            case 205:
                out += '=';
                break;
            case 196:
                out += '-';
                break;
            case 186:
                out += '|';
                break;
            case 179:
                out += '!';
                break;
            case 177:
                out += '%';
                break;
            case 176:
                out += '.';
                break;
            case 0:
                out += '_';
                break;
            default:
                out += ch;
                break;
        }
    }
    return out;
}

}  // namespace tabulon::test
