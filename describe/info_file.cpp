#include "info_file.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

#include "describe_program.hpp"
#include "runtime_error.hpp"

namespace {

// Names in one directory are unique, so looking a name up in the whole list
// finds the entry that a search from the last match onward, wrapping round
// once, would find -- without its quadratic cost when the file's order
// differs from the directory's.
using NameIndex = std::unordered_map<std::string_view, FileEntry*>;

NameIndex IndexNames(const FileList& list) {
    NameIndex index;
    index.reserve(static_cast<std::size_t>(list.Count));
    for (FileEntry* entry = list.Head.get(); entry; entry = entry->Next.get()) index.emplace(entry->Name.view(), entry);
    return index;
}

}  // namespace

void ReadInfoFile(DescribeProgram& program, DosServices& dos) {
    // Built apart and moved in: g++ 12 at -O3 sees a false overlap in assigning it in place.
    program.DiskName = BoundedString<60>(BlankDiskName);
    TextFile file;
    if (dos.OpenRead(program.ListPath.str() + InfoFileName, file) != 0) return;
    program.DiskName = file.ReadLine(60);
    const NameIndex index = IndexNames(program.Files);
    std::string name;
    std::string description;
    do {
        file.ReadLine(name, 12);
        file.ReadLine(description, 60);
        // The later of two pairs for one name wins.
        if (const auto found = index.find(name); found != index.end()) found->second->Description = description;
    } while (!file.AtEnd());
    file.Close();
}

void WriteInfoFile(DescribeProgram& program, Console& console, DosServices& dos) {
    TextFile file;
    if (const int error = dos.Create(program.ListPath.str() + InfoFileName, file)) RunTimeError(error);
    if (program.DiskName == BlankDiskName) {
        console.MoveCursor(1, 25);
        console.Write("  Enter Diskname :");
        EditField(console, program.DiskName.raw(), 25, DescribeEditOptions(program.Colours));
    }
    file.WriteLine(program.DiskName);
    for (const FileEntry* entry = program.Files.Head.get(); entry; entry = entry->Next.get()) {
        file.WriteLine(entry->Name);
        file.WriteLine(entry->Description);
    }
    file.Close();
}
