#pragma once
// One complete catalogue of a drive on the printer: codes, frame, header,
// the walk of the disk, filler lines and the closing codes, as one printer
// job (another program's catalogue into the same printer file waits for it).
#include <string_view>

#include "catalogue_keep.hpp"
#include "catalogue_printer.hpp"
#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// Catalogues shorter than this many lines (both borders included) are
// filled up with empty lines.
constexpr int ShortestCatalogue = 38;

// driveNumber: 1 = A. title: at most 52 characters, already upper case.
// The display is only asked, during the walk, whether to break, and told
// when a catalogue to be kept could not be.
void PrintCatalogue(DosServices& dos, Console& display, CataloguePrinter& printer, char driveLetter, int driveNumber,
                    std::string_view title, CatalogueKeeper* keeper = nullptr);

}  // namespace velmoria
