#include "catalogue.hpp"

#include <string>

#include "catalogue_frame.hpp"
#include "catalogue_progress.hpp"
#include "catalogue_walk.hpp"
#include "machine/program_exit.hpp"
#include "volume_label.hpp"

namespace velmoria {

namespace {

// The form feed and the codes back to normal print, and the printer free
// for another program's catalogue.
void CloseCatalogue(CataloguePrinter& printer) {
    PrintLine(printer, FormFeedCode);
    PrintLine(printer, ClosingCodes);
    FlushPrinter(printer);
    printer.Device.EndJob();
}

}  // namespace

void PrintCatalogue(DosServices& dos, Console& display, CataloguePrinter& printer, char driveLetter, int driveNumber,
                    std::string_view title, CatalogueKeeper* keeper) {
    const int64_t freeBytes = dos.FreeSpace(driveNumber);
    const long long freeK = freeBytes < 0 ? 0 : freeBytes / 1024;
    const std::string rootPath = std::string(1, driveLetter) + ":";
    printer.Device.BeginJob();
    // A catalogue cut short (Ctrl-Break, a signal to end) still leaves the
    // printer where every catalogue does, on a new page in normal print, so
    // the next one does not start among its rows.
    ScopedExitHook cutShort([&printer](int, std::string_view) { CloseCatalogue(printer); });
    PrintLine(printer, OpeningCodes);
    const BoundedString<12> label = ReadVolumeLabel(dos, driveLetter);
    printer.LineCount = 0;
    PrintFrameLine(printer, BorderLine());
    PrintFrameLine(printer, TitleLine(title, freeK, label));
    const DosDateTime now = dos.GetDateTime();
    PrintFrameLine(printer, DateLine(now.Date));

    std::string problem;
    std::unique_ptr<KeptCatalogue> kept;
    if (keeper) kept = keeper->Start({std::string(title), driveLetter, label.str(), freeBytes, now}, problem);
    CatalogueProgress progress = StartCatalogueProgress(now);
    ScopedExitHook eraseProgress([&](int, std::string_view) { EraseCatalogueProgress(progress, display); });
    WalkDirectory(dos, display, printer, rootPath, progress);
    EraseCatalogueProgress(progress, display);
    if (kept) problem = kept->Finish();
    if (!problem.empty()) display.WriteLine("Catalogue not kept: " + problem);

    // The bottom border is the last line of the shortest catalogue.
    while (printer.LineCount < ShortestCatalogue - 1) PrintFrameLine(printer, EmptyLine());
    PrintLine(printer, BorderLine());
    CloseCatalogue(printer);
}

}  // namespace velmoria
