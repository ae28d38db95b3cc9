#include "directory_scan.hpp"

#include "menu_state.hpp"

namespace velmoria {

namespace {
// Archive, directory and hidden: system files and the volume label stay out.
constexpr uint8_t ScanAttributes = 0x32;

char KindOf(const SearchRecord& record) {
    const std::string& name = record.Name;
    if (name.find(".BAT") != std::string::npos || name.find(".EXE") != std::string::npos ||
        name.find(".COM") != std::string::npos)
        return 'p';
    return (record.Attribute & AttrDirectory) != 0 ? 'd' : 0;
}
}  // namespace

std::string FullDirectoryPath(DosServices& dos) {
    std::string path;
    dos.GetCurrentDirectory(0, path);
    std::string full;
    full += static_cast<char>('A' + dos.CurrentDrive());
    full += ":\\";
    full += path;
    return full;
}

std::string CurrentDirectoryPath(DosServices& dos) { return FullDirectoryPath(dos).substr(0, 60); }

int64_t MeasureFreeKilobytes(DosServices& dos) {
    // Counted whole: a modern disk holds more than 32 bits of kilobytes.
    const int64_t bytes = dos.FreeSpace(0);
    return bytes < 0 ? 0 : bytes / 1024;
}

void ScanDirectory(MenuModel& model, Console& console, DosServices& dos) {
    model.List.Clear();
    model.DiskName.Clear();
    model.FreeKilobytes = MeasureFreeKilobytes(dos);
    // The search takes the whole path: one cut to 60 characters could name
    // a parent directory and list its entries as if they were here.
    std::string pattern = FullDirectoryPath(dos);
    model.CurrentPath = pattern;
    pattern += pattern.ends_with('\\') ? "*.*" : "\\*.*";

    SearchRecord record;
    record.Use = SearchUse::NamesAndKinds;
    int error = dos.FindFirst(pattern, ScanAttributes, record);
    if (error != 0) {
        console.Write("Cannot read directory - dos error = ");
        console.WriteNumber(error);
        console.LineEnd();
        console.ReadLine();
    } else {
        for (; error == 0; error = dos.FindNext(record)) {
            if (record.Name == "." || record.Name == "..") continue;
            const char kind = KindOf(record);
            if (kind == 0) continue;
            MenuEntry& entry = model.List.Append();
            entry.Name = record.Name;
            entry.Kind = kind;
        }
    }
    if (model.List.Empty()) model.List.Append(MakePlaceholderEntry());
    ComputeGridLayout(EntryCount(model), model.Layout);
}

}  // namespace velmoria
