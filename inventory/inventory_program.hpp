#pragma once
// The state of one run of inventory and its entry procedure.
#include <cstdint>
#include <string>

#include "colour_set.hpp"
#include "console.hpp"
#include "dos_services.hpp"
#include "text_file.hpp"

struct InventoryProgram {
    InventoryProgram(Console& display, DosServices& dos) : Display(display), Dos(dos) {}

    Console& Display;
    DosServices& Dos;
    uint8_t ScreenColour = InventoryScreenColour;
    // Opened once at start and kept for the whole run; unchecked, so a
    // failing printer never ends the program.
    TextFile Printer;
    // The result of opening the printer, 0 when it opened.
    int PrinterOpenError = 0;
    // Lines printed inside the frame of the current catalogue. Wide, because
    // a whole Linux disk holds far more lines than a 16-bit count.
    long long LineCount = 0;
    // Lines not yet sent to the printer.
    std::string PrinterLines;
};

// Start-up, then catalogues drive after drive until ESC; ends the program.
[[noreturn]] void RunInventoryProgram(Console& console, DosServices& dos);
