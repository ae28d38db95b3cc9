#include "menu_file_format.hpp"

#include <string>

namespace velmoria {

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

MenuEntry* FindByName(MenuEntry* from, const std::string& name) {
    for (MenuEntry* entry = from; entry != nullptr; entry = entry->Next.get())
        if (entry->Name == name) return entry;
    return nullptr;
}

}  // namespace

MenuModel ParseMenuFile(TextFile& file) {
    file.ReadInItsForm();
    MenuModel model;
    model.DiskName = file.ReadLine(60);
    do {
        MenuEntry& entry = model.List.Append();
        entry.Name = file.ReadLine(12);
        ReadTexts(file, entry);
    } while (!file.AtEnd());
    model.Form = file.TakeForm();
    return model;
}

void MergeMenuFileTexts(TextFile& file, MenuModel& model) {
    file.ReadInItsForm();
    model.DiskName = file.ReadLine(60);
    MenuEntry* const first = model.List.Head();
    MenuEntry* start = first;
    while (!file.AtEnd()) {
        std::string name;
        file.ReadLineToMatch(name, 12);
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
    model.Form = file.TakeForm();
}

void WriteMenuFile(const MenuModel& model, TextFile& file) {
    file.WriteInForm(model.Form);
    file.WriteLine(model.DiskName);
    for (const MenuEntry* entry = model.List.Head(); entry != nullptr; entry = entry->Next.get()) {
        file.WriteLine(entry->Name);
        // A Ctrl-Z would end the file for every later reader and lose the
        // entries behind it; a blank acts the same (neither program nor directory).
        file.WriteLine(std::string(1, entry->Kind == CtrlZ ? ' ' : entry->Kind));
        file.WriteLine(entry->Description);
        file.WriteLine(entry->Parameters);
        file.WriteLine(entry->Prompt);
    }
}

}  // namespace velmoria
