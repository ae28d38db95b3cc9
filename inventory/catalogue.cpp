#include "catalogue.hpp"

#include <string>

#include "catalogue_frame.hpp"
#include "catalogue_walk.hpp"
#include "volume_label.hpp"

namespace {

// Lines go to the printer in batches of about this many bytes: a write per
// line would cost system calls for every line of a large disk.
constexpr std::size_t PrinterBatch = 16 * 1024;

void FlushPrinter(InventoryProgram& program) {
    program.Printer.Write(program.PrinterLines);
    program.PrinterLines.clear();
}

void PrintLine(InventoryProgram& program, std::string_view line) {
    program.PrinterLines.append(line);
    program.PrinterLines.append("\r\n");
    if (program.PrinterLines.size() >= PrinterBatch) FlushPrinter(program);
}

}  // namespace

void PrintFrameLine(InventoryProgram& program, std::string_view line) {
    PrintLine(program, line);
    ++program.LineCount;
}

void PrintCatalogue(InventoryProgram& program, char driveLetter, int driveNumber, std::string_view title) {
    const int64_t freeBytes = program.Dos.FreeSpace(driveNumber);
    const long long freeK = freeBytes < 0 ? 0 : freeBytes / 1024;
    const std::string rootPath = std::string(1, driveLetter) + ":";
    PrintLine(program, OpeningCodes);
    const BoundedString<12> label = ReadVolumeLabel(program.Dos, driveLetter);
    PrintLine(program, BorderLine());
    PrintLine(program, TitleLine(title, freeK, label));
    PrintLine(program, DateLine(program.Dos.GetDate()));
    program.LineCount = 3;

    WalkDirectory(program, rootPath);

    // The bottom border is the last line of the shortest catalogue.
    while (program.LineCount < ShortestCatalogue - 1) PrintFrameLine(program, EmptyLine());
    PrintLine(program, BorderLine());
    PrintLine(program, FormFeedCode);
    PrintLine(program, ClosingCodes);
    FlushPrinter(program);
}
