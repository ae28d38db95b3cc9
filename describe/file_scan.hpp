#pragma once
// The files of the listed directory, in the order DOS delivers them, and the
// scan that builds them.
#include <memory>
#include <string_view>

#include "bounded_string.hpp"
#include "console.hpp"
#include "dos_services.hpp"

inline constexpr std::string_view NoDescription = " -- ";
// Ordinary, read-only, hidden and archive files; no directories, system
// files or volume label.
inline constexpr uint8_t ScanAttribute = AttrHidden | AttrArchive;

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

struct DescribeProgram;
// Builds the file list and the free kilobytes; a directory DOS cannot find
// or read ends the program with "Cannot read directory".
void ScanFiles(DescribeProgram& program, Console& console, DosServices& dos);
