#pragma once
// The files of the listed directory, in the order DOS delivers them, each
// with its description.
#include <memory>
#include <string_view>

#include "machine/bounded_string.hpp"
#include "machine/owning_list.hpp"

namespace velmoria {

inline constexpr std::string_view NoDescription = " -- ";

struct FileEntry {
    BoundedString<12> Name;
    BoundedString<60> Description{NoDescription};
    std::unique_ptr<FileEntry> Next;
};

using FileList = OwningList<FileEntry>;

FileEntry& AppendFileEntry(FileList& list, std::string_view name);
// The entry numbered from 1 in list order, walking from the head; null past the end.
FileEntry* FileEntryAt(const FileList& list, int number);

}  // namespace velmoria
