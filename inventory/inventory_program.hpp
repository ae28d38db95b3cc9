#pragma once
// The state of one run of inventory and its entry procedure.
#include <cstdint>

#include "catalogue_keep.hpp"
#include "catalogue_printer.hpp"
#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "screen/colour_set.hpp"

namespace velmoria {

struct InventoryProgram {
    uint8_t ScreenColour = InventoryScreenColour;
    CataloguePrinter Printer;
    // The result of opening the printer, 0 when it opened.
    int PrinterOpenError = 0;
    CatalogueKeeper* Keeper = nullptr;  // null: catalogues are only printed
};

// Start-up, then catalogues drive after drive until ESC; the exit code.
int RunInventoryProgram(Console& console, DosServices& dos, CatalogueKeeper* keeper = nullptr);

}  // namespace velmoria
