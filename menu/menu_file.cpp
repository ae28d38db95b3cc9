#include "menu_file.hpp"

#include <string>

#include "directory_scan.hpp"
#include "field_editor.hpp"
#include "menu_program.hpp"
#include "runtime_error.hpp"
#include "text_file.hpp"

namespace {

// The first character of the line; the end of the file reads as Ctrl-Z and
// an empty line (a blank stripped by an editor) as a blank.
char ReadKind(TextFile& file) {
    if (file.AtEnd()) return CtrlZ;
    const std::string line = file.ReadLine(1);
    return line.empty() ? ' ' : line[0];
}

void ReadTexts(TextFile& file, MenuEntry& entry) {
    entry.Kind = ReadKind(file);
    entry.Description = file.ReadLine(60);
    entry.Parameters = file.ReadLine(60);
    entry.Prompt = file.ReadLine(30);
}

const char* DistrustText(DistrustReason reason) {
    switch (reason) {
        case DistrustReason::OtherOwner: return "owned by another user";
        case DistrustReason::WritableByOthers: return "writable by others";
        case DistrustReason::ForeignLink: return "a link owned by another user";
        case DistrustReason::None: break;
    }
    return "";
}

MenuEntry* FindByName(MenuEntry* from, const std::string& name) {
    for (MenuEntry* entry = from; entry != nullptr; entry = entry->Next.get())
        if (entry->Name == name) return entry;
    return nullptr;
}

}  // namespace

std::string IgnoredMenuFileNotice(DistrustReason reason) {
    if (reason == DistrustReason::None) return {};
    return std::string(MenuFileName) + " ignored: " + DistrustText(reason);
}

void ReadMenuFile(MenuProgram& program) {
    FreeMenuList(program);
    program.CurrentPath = CurrentDirectoryPath(program.Dos);
    program.DiskName.Clear();
    program.EntryCount = 0;
    program.FreeKilobytes = MeasureFreeKilobytes(program.Dos);

    TextFile file;
    if (program.Dos.OpenReadTrusted(MenuFileName, file, program.IgnoredMenuFile) != 0) {
        ScanDirectory(program);
        return;
    }
    program.DiskName = file.ReadLine(60);
    std::unique_ptr<MenuEntry>* tail = &program.List;
    do {
        MenuEntry& entry = AppendEntry(tail);
        entry.Name = file.ReadLine(12);
        ReadTexts(file, entry);
        ++program.EntryCount;
    } while (!file.AtEnd());
    file.Close();
    ComputeGridLayout(program.EntryCount, program.Layout);
}

void MergeMenuFile(MenuProgram& program) {
    TextFile file;
    if (program.Dos.OpenReadTrusted(MenuFileName, file, program.IgnoredMenuFile) == 0) {
        program.DiskName = file.ReadLine(60);
        MenuEntry* const first = program.List.get();
        MenuEntry* start = first;
        while (!file.AtEnd()) {
            const std::string name = file.ReadLine(12);
            MenuEntry* found = FindByName(start, name);
            if (found == nullptr && start != first) found = FindByName(first, name);
            if (found != nullptr) {
                ReadTexts(file, *found);
                start = found;
            } else {
                for (int i = 0; i < 4; ++i) file.ReadLine(0);
                start = first;
            }
        }
        file.Close();
    }
    ComputeGridLayout(program.EntryCount, program.Layout);
}

void WriteMenuFile(MenuProgram& program) {
    TextFile file;
    if (const int error = program.Dos.CreateTrusted(MenuFileName, file)) RunTimeError(error);
    Console& console = program.Con;
    if (program.DiskName.empty()) {
        console.MoveCursor(1, 25);
        console.Write("  Enter Diskname :");
        EditField(console, program.DiskName.raw(), 25, MenuFieldOptions(program, 60));
    }
    file.WriteLine(program.DiskName);
    for (const MenuEntry* entry = program.List.get(); entry != nullptr; entry = entry->Next.get()) {
        file.WriteLine(entry->Name);
        // A Ctrl-Z would end the file for every later reader and lose the
        // entries behind it; a blank acts the same (neither program nor directory).
        file.WriteLine(std::string(1, entry->Kind == CtrlZ ? ' ' : entry->Kind));
        file.WriteLine(entry->Description);
        file.WriteLine(entry->Parameters);
        file.WriteLine(entry->Prompt);
    }
    file.Close();
}
