#pragma once
// What every operation works with: the console, the card store, the printer
// channel, the form colours, and the one piece of state that lives for the
// whole run, the browse list's page position.

#include <cstdint>

#include "console/console.hpp"
#include "form/form_colours.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"

namespace tabulon {

struct Session {
    Console& console;
    CardStore& store;
    PrinterChannel& printer;
    FormColours colours{};
    std::int16_t browsePage = 0;  // records before the first line of the browse page
};

}  // namespace tabulon
