#pragma once
// Printing every card as PRINT prints it, without any screen: for PRINT
// itself and for the command line.

#include <functional>

#include "printing/printer.hpp"
#include "store/card_store.hpp"

namespace tabulon {

// Sends every card of the record file to the printer, in record-number
// order, each as a blank line and thirteen title-and-value lines, and ends
// the print job. stopRequested is asked after each card; true ends the
// printing there. Returns the number of cards printed. A failure raises
// RunError, with its cause. A request to
// end the program (a signal noted, or ProgramExit from stopRequested) ends
// it after the card under way with ProgramExit, the job abandoned.
int PrintCards(CardStore& store, PrinterChannel& printer,
               const std::function<bool()>& stopRequested);

}  // namespace tabulon
