#include "catalogue.hpp"

#include <string>

#include "catalogue_frame.hpp"
#include "catalogue_walk.hpp"
#include "volume_label.hpp"

void PrintFrameLine(InventoryProgram& program, std::string_view line) {
    program.Printer.WriteLine(line);
    ++program.LineCount;
}

void PrintCatalogue(InventoryProgram& program, char driveLetter, int driveNumber, std::string_view title) {
    const int64_t freeBytes = program.Dos.FreeSpace(driveNumber);
    const long long freeK = freeBytes < 0 ? 0 : freeBytes / 1024;
    const std::string rootPath = std::string(1, driveLetter) + ":";
    TextFile& printer = program.Printer;

    printer.WriteLine(OpeningCodes);
    const BoundedString<12> label = ReadVolumeLabel(program.Dos, driveLetter);
    printer.WriteLine(BorderLine());
    printer.WriteLine(TitleLine(title, freeK, label));
    printer.WriteLine(DateLine(program.Dos.GetDate()));
    program.LineCount = 3;

    WalkDirectory(program, rootPath);

    // The bottom border is the last line of the shortest catalogue.
    while (program.LineCount < ShortestCatalogue - 1) PrintFrameLine(program, EmptyLine());
    printer.WriteLine(BorderLine());
    printer.WriteLine(FormFeedCode);
    printer.WriteLine(ClosingCodes);
}
