#pragma once
// The body of a catalogue: every directory of the disk, depth first, each
// with its heading and its files sorted by name, four to a row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_string.hpp"
#include "inventory_program.hpp"

struct FileNode {
    BoundedString<12> Name;
    uint64_t Size = 0;
    uint32_t Arrival = 0;  // search order, which decides between equal names
};

// Byte by byte by code; a name that begins the other comes first.
bool NameBefore(std::string_view a, std::string_view b);

// Ascending by name; equal names end up latest found first, just as an
// insertion before the first name not less than the new one leaves them,
// but in O(n log n).
void SortFileList(std::vector<FileNode>& files);

// The file rows of the directory at path, then each subdirectory (in the
// order the search returns them) with its heading line and its own walk.
void WalkDirectory(InventoryProgram& program, const std::string& path);
// Nothing for a directory without files. Holds only this directory's files.
void PrintDirectoryFiles(InventoryProgram& program, const std::string& path);
