#pragma once
// A whole program on the headless console: a temporary card directory, a
// key script in, then the screen cells, the sounds and the files' bytes.

#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "ops/session.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "support/plain_text.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {

class Scenario {
  public:
    // printerTarget: where PRINT goes; by default a file "printer.out" in the
    // card directory. fs: what the store's file calls go through.
    explicit Scenario(std::string printerTarget = "", FileSystem& fs = PosixFileSystem());
    explicit Scenario(FileSystem& fs) : Scenario("", fs) {}

    // Appends keys to the script (ParseKeys form).
    Scenario& Type(std::string_view script) {
        backend.Type(script);
        return *this;
    }
    // Appends the keys that these bytes give when a terminal sends them
    // (UTF-8 text, escape sequences), decoded as the terminal backend does.
    Scenario& TypeAtTerminal(std::string_view bytes);
    // Runs the program from start-up until QUIT ends it (its exit status) or
    // the script runs out (nullopt).
    std::optional<int> Run();
    // Runs one operation directly, as the main loop would, until it returns
    // or the script runs out; returns true when it returned.
    template <class Op>
    bool RunOperation(Op op) {
        try {
            op(session);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }

    const Screen& screen() const { return console.screen(); }
    std::string Row(int row, int column = 1, int length = 80) const {
        return screen().Text(row, column, length);
    }
    const std::string& sounds() const { return backend.sounds(); }

    TempDir dir;
    HeadlessBackend backend;
    Console console{backend};
    CardStore store;
    PrinterChannel printer;
    Session session{console, store, printer};
};

}  // namespace tabulon::test
