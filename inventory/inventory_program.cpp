#include "inventory_program.hpp"

#include <string>

#include "catalogue.hpp"
#include "catalogue_frame.hpp"
#include "machine/bounded_string.hpp"
#include "machine/cp437.hpp"
#include "machine/pc_keys.hpp"
#include "machine/runtime_error.hpp"
#include "screen/screen_options.hpp"

namespace velmoria {

namespace {

bool IsLetter(uint8_t key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

// The drive prompt's key: a letter as typed, or ESC. Everything else is
// dropped unseen, extended keys whole: a scan code may look like a letter
// (Up is 48h, "H").
uint8_t ReadDriveKey(Console& console) {
    for (;;) {
        const uint8_t key = console.ReadKeyPress();
        if (key == PcAscii::Esc || IsLetter(key)) return key;
    }
}

BoundedString<TitleWidth> ReadTitle(Console& console) {
    console.Write("Enter Title:");
    std::string title = console.ReadLine();
    for (char& c : title) c = AsciiUpperCase(c);
    return BoundedString<TitleWidth>(title);
}

// A printer that failed, or never opened, gets another chance with every
// catalogue, so a printer switched back on is used without a restart.
void OpenPrinter(InventoryProgram& program, DosServices& dos) {
    program.PrinterOpenError = dos.Create("LPT1", program.Printer.Device);
}

int PrinterError(const InventoryProgram& program) {
    return program.PrinterOpenError != 0 ? program.PrinterOpenError : program.Printer.Device.Error();
}

void ReportPrinterFailure(const InventoryProgram& program, Console& console) {
    const int error = PrinterError(program);
    if (error == 0) return;
    std::string target = program.Printer.Device.Describe();
    if (target.empty()) target = "LPT1";
    console.WriteLine("Printer error " + std::to_string(error) + " on " + target +
                      ": the catalogue was not printed in full.");
}

}  // namespace

int RunInventoryProgram(Console& console, DosServices& dos, CatalogueKeeper* keeper) {
    EndProgramOnHeapOverflow();
    InventoryProgram program;
    program.Keeper = keeper;
    OpenPrinter(program, dos);
    ParseInventoryOptions(dos.CommandLine(), program.ScreenColour, console.Settings());
    console.SetTextColour(program.ScreenColour);
    console.ClearScreen();
    console.WriteLine("Welcome to Cobbleroll");
    console.LineEnd();
    console.LineEnd();

    for (;;) {
        console.Write("Enter Drive:");
        const uint8_t key = ReadDriveKey(console);
        if (key == PcAscii::Esc) return 0;
        const char driveLetter = AsciiUpperCase(static_cast<char>(key));
        console.Write(static_cast<char>(key));
        console.LineEnd();
        const BoundedString<TitleWidth> title = ReadTitle(console);

        if (PrinterError(program) != 0) OpenPrinter(program, dos);
        PrintCatalogue(dos, console, program.Printer, driveLetter, driveLetter - 'A' + 1, title, program.Keeper);
        ReportPrinterFailure(program, console);
    }
}

}  // namespace velmoria
