#include "file_list_screen.hpp"

#include <algorithm>
#include <string>

#include "describe_state.hpp"
#include "info_file.hpp"
#include "machine/pc_keys.hpp"
#include "run_file.hpp"
#include "screen/description_page.hpp"
#include "screen/field_editor.hpp"
#include "screen/number_field.hpp"
#include "screen/screen_writer.hpp"

namespace velmoria {

namespace {

// Read byte by byte, so Alt+D, whose scan code is SPACE's byte, edits too.
constexpr char SelectionKeys[] = {PcAscii::Esc, PcAscii::Space, PcAscii::Enter, '\0'};

constexpr std::string_view ChoiceLine = "1. Exit to DOS  2. Save Descriptions 3. Edit Descriptions         ";
constexpr std::string_view SelectionPrompt =
    "Press ESC to return to menu, SPACE to edit the description, RETURN to run file ";

std::string Blanks(std::size_t used, std::size_t width) { return std::string(width > used ? width - used : 1, ' '); }

void DrawHeader(const DescribeProgram& program, Console& console) {
    // Eight columns of digits, then the unit apart: "    1234 K Free".
    std::string free = NumberInField(program.FreeKilobytes < 0 ? 0 : program.FreeKilobytes, 9, 'K');
    free.insert(free.size() - 1, 1, ' ');
    std::string header =
        "Tessaquill " + free + " Free   Drive " + program.ListPath.str() + Blanks(program.ListPath.size(), 32);
    // A long path would wrap onto row 2 and push every file row off the rows
    // that selection and editing use.
    if (header.size() > ScreenColumns) header.resize(ScreenColumns);
    console.Write(header);
    console.MoveCursor(1, 2);
}

// The first file of the current page, and how many the page shows.
FileEntry* PageStart(const DescribeProgram& program, int& shown) {
    const int first = (program.PageNumber - 1) * DescribedEntriesPerPage + 1;
    shown = std::clamp(program.Files.Count() - first + 1, 0, DescribedEntriesPerPage);
    return shown > 0 ? FileEntryAt(program.Files, first) : nullptr;
}

// The single-byte waits: an extended key's zero is ignored and its scan
// code then counts as a byte of its own.
uint8_t ReadOneOf(Console& console, std::string_view keys) {
    for (;;) {
        const uint8_t key = console.ReadKey();
        if (key != 0 && keys.find(static_cast<char>(key)) != std::string_view::npos) return key;
    }
}

// True when the user chose to leave the program.
bool OfferChoices(DescribeProgram& program, Console& console, DosServices& dos) {
    console.MoveCursor(1, 25);
    console.SetTextColour(program.Colours.ChoiceColour);
    console.Write(ChoiceLine);
    const uint8_t choice = ReadOneOf(console, "123");
    if (choice == '1') return true;
    if (choice == '2') SaveInfoFile(program, console, dos);
    return false;
}

// F1 to F10: k is the row on the page; a row without a file selects nothing.
bool SelectFile(DescribeProgram& program, Console& console, DosServices& dos, int k) {
    console.MoveCursor(1, 25);
    int shown = 0;
    FileEntry* entry = PageStart(program, shown);
    if (k > shown) return false;
    for (int i = 1; i < k; ++i) entry = entry->Next.get();

    console.Write(SelectionPrompt);
    console.MoveCursor(5, DescribedEntryRow(k));
    console.SetTextColour(program.Colours.SelectedColour);
    WriteGlyphsRight(console, entry->Name, 12);
    console.SetFocus(5 + std::max(12 - static_cast<int>(entry->Name.size()), 0), DescribedEntryRow(k));
    console.SetTextColour(program.Colours.BodyColour);
    const uint8_t key = ReadOneOf(console, SelectionKeys);
    if (key == PcAscii::Space) {
        EditField(console, entry->Description.raw(), DescribedEntryRow(k), DescribeEditOptions(program.Colours));
    } else if (key == PcAscii::Enter) {
        RunFileEntry(program, console, dos, *entry);
    }
    return true;
}

// What a save kept, over the legend until the next key.
bool ShowNotice(DescribeProgram& program, Console& console) {
    if (program.Notice.empty()) return false;
    std::string notice = std::move(program.Notice);
    program.Notice.clear();
    notice.resize(ScreenColumns - 1, ' ');
    WriteAt(console, notice, program.Colours.PromptColour, 1, 25);
    return true;
}

}  // namespace

int PageCount(const DescribeProgram& program) {
    return (program.Files.Count() + DescribedEntriesPerPage - 1) / DescribedEntriesPerPage;
}

namespace {

// Draws the page of the current page number. Each colour is made TextColour
// before its text and stays so, so the next clear uses the last one set.
void DrawFilePage(const DescribeProgram& program, Console& console) {
    const ColourSet& colours = program.Colours;
    int shown = 0;
    const FileEntry* entry = PageStart(program, shown);

    console.ClearScreen();
    console.SetFocus(0, 0);  // no entry is selected on a fresh page
    console.SetTextColour(colours.HeaderColour);
    DrawHeader(program, console);
    // The disk name comes from INFO.DIR: its bytes are glyphs, not console text.
    WriteGlyphs(console, program.DiskName);
    console.Write(Blanks(program.DiskName.size(), 78));
    console.LineEnd();
    console.SetTextColour(colours.BodyColour);
    WriteSeparatorLine(console);

    for (int k = 1; k <= shown; ++k, entry = entry->Next.get()) {
        // A full description still gets its one blank.
        const std::string description = entry->Description.str() + Blanks(entry->Description.size(), 60);
        DrawDescribedEntry(console, colours, k, entry->Name, description);
    }
    DrawPageLegend(console, colours, shown, program.PageNumber, PageCount(program));
}

}  // namespace

void FileListLoop(DescribeProgram& program, Console& console, DosServices& dos) {
    program.PageNumber = 1;
    DrawFilePage(program, console);
    for (;;) {
        const bool notice = ShowNotice(program, console);
        const uint8_t key = console.ReadKey();
        if (notice) DrawFilePage(program, console);
        if (key == PcAscii::Esc) {
            if (OfferChoices(program, console, dos)) return;
        } else if (key == 0) {
            const uint8_t scan = console.ReadKey();
            if (scan == PcScan::PageUp) {
                program.PageNumber = std::max(program.PageNumber - 1, 1);
            } else if (scan == PcScan::PageDown) {
                program.PageNumber = std::max(std::min(program.PageNumber + 1, PageCount(program)), 1);
            } else if (const int k = PcScan::FunctionKeyNumber(scan); k == 0 || !SelectFile(program, console, dos, k)) {
                continue;
            }
        } else {
            continue;
        }
        DrawFilePage(program, console);
    }
}

}  // namespace velmoria
