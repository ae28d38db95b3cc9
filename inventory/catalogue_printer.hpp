#pragma once
// The printer as a catalogue writes to it: lines go out in batches, and the
// lines inside the frame are counted, so the catalogue knows how many empty
// lines to fill up with.
#include <string>
#include <string_view>

#include "machine/text_file.hpp"

namespace velmoria {

struct CataloguePrinter {
    // Opened once at start and kept for the whole run; unchecked, so a
    // failing printer never ends the program.
    TextFile Device;
    // Lines of the current catalogue's frame so far, from its top border on.
    // Wide, because a whole Linux disk holds far more lines than a 16-bit count.
    long long LineCount = 0;
    // Lines not yet sent to the device.
    std::string Pending;
};

// One line written with its line end and not counted: the printer codes
// and the bottom border.
void PrintLine(CataloguePrinter& printer, std::string_view line);
// One whole line of the frame: written with its line end and counted.
void PrintFrameLine(CataloguePrinter& printer, std::string_view line);
// Sends every pending line to the device.
void FlushPrinter(CataloguePrinter& printer);

}  // namespace velmoria
