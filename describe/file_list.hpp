#pragma once
// The files of the listed directory, in the order DOS delivers them, each
// with its description.
#include <memory>
#include <string_view>

#include "machine/bounded_string.hpp"

namespace velmoria {

inline constexpr std::string_view NoDescription = " -- ";

struct FileEntry {
    BoundedString<12> Name;
    BoundedString<60> Description{NoDescription};
    std::unique_ptr<FileEntry> Next;
};

// Singly linked and owning. Counts are plain ints: a directory may hold far
// more files than a 16-bit count could number.
struct FileList {
    std::unique_ptr<FileEntry> Head;
    FileEntry* Tail = nullptr;
    int Count = 0;

    FileList() = default;
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    // Unlinks one entry at a time, so a long list cannot exhaust the stack.
    ~FileList();
};

FileEntry& AppendFileEntry(FileList& list, std::string_view name);
// The entry numbered from 1 in list order, walking from the head; null past the end.
FileEntry* FileEntryAt(const FileList& list, int number);

}  // namespace velmoria
