#include "info_file_format.hpp"

#include <string>
#include <unordered_map>

namespace velmoria {

namespace {

// Names in one directory are unique, so looking a name up in the whole list
// finds the entry that a search from the last match onward, wrapping round
// once, would find -- without its quadratic cost when the file's order
// differs from the directory's.
using NameIndex = std::unordered_map<std::string_view, FileEntry*>;

NameIndex IndexNames(const FileList& list) {
    NameIndex index;
    index.reserve(static_cast<std::size_t>(list.Count()));
    for (FileEntry* entry = list.Head(); entry; entry = entry->Next.get()) index.emplace(entry->Name.view(), entry);
    return index;
}

}  // namespace

BoundedString<60> ParseInfoFile(TextFile& file, FileList& files, TextForm& form) {
    file.ReadInItsForm();
    BoundedString<60> diskName(file.ReadLine(60));
    const NameIndex index = IndexNames(files);
    std::string name;
    std::string description;
    do {
        file.ReadLineToMatch(name, 12);
        // The description of a file not listed is never written back.
        const auto found = index.find(name);
        file.ReadLine(description, found != index.end() ? 60 : 0);
        if (found != index.end()) found->second->Description = description;
    } while (!file.AtEnd());
    form = file.TakeForm();
    return diskName;
}

void WriteInfoFile(std::string_view diskName, const FileList& files, const TextForm& form, TextFile& file) {
    file.WriteInForm(form);
    file.WriteLine(diskName);
    for (const FileEntry* entry = files.Head(); entry; entry = entry->Next.get()) {
        file.WriteLine(entry->Name);
        file.WriteLine(entry->Description);
    }
}

}  // namespace velmoria
