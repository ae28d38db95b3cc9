#include "catalogue_printer.hpp"

namespace velmoria {

namespace {

// Lines go to the printer in batches of about this many bytes: a write per
// line would cost system calls for every line of a large disk, and each
// write to the printer takes three (the pipe signal held off and let go).
// A pipe's whole buffer at a time.
constexpr std::size_t PrinterBatch = 64 * 1024;

}  // namespace

void PrintLine(CataloguePrinter& printer, std::string_view line) {
    printer.Pending.append(line);
    printer.Pending.append("\r\n");
    if (printer.Pending.size() >= PrinterBatch) FlushPrinter(printer);
}

void PrintFrameLine(CataloguePrinter& printer, std::string_view line) {
    PrintLine(printer, line);
    ++printer.LineCount;
}

void FlushPrinter(CataloguePrinter& printer) {
    printer.Device.Write(printer.Pending);
    printer.Pending.clear();
}

}  // namespace velmoria
