#include "file_list.hpp"

namespace velmoria {

FileEntry& AppendFileEntry(FileList& list, std::string_view name) {
    FileEntry& entry = list.Append();
    entry.Name = name;
    return entry;
}

FileEntry* FileEntryAt(const FileList& list, int number) { return list.At(number); }

}  // namespace velmoria
