#include "file_list.hpp"

namespace velmoria {

FileList::~FileList() {
    while (Head) Head = std::move(Head->Next);
}

FileEntry& AppendFileEntry(FileList& list, std::string_view name) {
    auto entry = std::make_unique<FileEntry>();
    entry->Name = name;
    FileEntry* added = entry.get();
    if (list.Tail) {
        list.Tail->Next = std::move(entry);
    } else {
        list.Head = std::move(entry);
    }
    list.Tail = added;
    ++list.Count;
    return *added;
}

FileEntry* FileEntryAt(const FileList& list, int number) {
    if (number < 1) return nullptr;
    FileEntry* entry = list.Head.get();
    for (int i = 1; entry && i < number; ++i) entry = entry->Next.get();
    return entry;
}

}  // namespace velmoria
