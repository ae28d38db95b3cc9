#pragma once
// The body of a catalogue: every directory of the disk, depth first, each
// with its heading and its files sorted by name, four to a row.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_printer.hpp"
#include "catalogue_progress.hpp"
#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// The name is held inline, not on the heap: a directory may hold a
// million files, and only their names and sizes are needed. The place in
// the list is the search order, which decides between equal names.
// Packed, with no padding between one node and the next.
struct __attribute__((packed)) FileNode {
    uint64_t Size = 0;
    std::array<char, 12> NameBytes{};
    uint8_t NameLength = 0;

    std::string_view Name() const { return {NameBytes.data(), NameLength}; }
    // Keeps at most 12 characters.
    void SetName(std::string_view name);
};

// Chunked, so a large directory's list grows without being copied.
using FileNodeList = std::deque<FileNode>;

struct Subdirectory {
    std::string Name;
    bool Walked = true;  // false on another file system: a catalogue is of one disk
};

// What one search of a directory finds: its files (ordinary, read-only,
// archive and hidden, never system) and its subdirectories (neither
// hidden nor system) in the order the search returns them.
struct DirectoryContents {
    FileNodeList Files;
    std::vector<Subdirectory> Subdirectories;
};

// Byte by byte by code; a name that begins the other comes first.
bool NameBefore(std::string_view a, std::string_view b);

// Ascending by name; equal names end up latest found first, just as an
// insertion before the first name not less than the new one leaves them,
// but in O(n log n). The list is in search order before.
void SortFileList(FileNodeList& files);

// The file rows of the directory at path, then each subdirectory with its
// heading line and its own walk (none for one on another file system). The display is asked before each search,
// so that a break is seen during a long walk, and shows the progress.
void WalkDirectory(DosServices& dos, Console& display, CataloguePrinter& printer, const std::string& path,
                   CatalogueProgress& progress);

}  // namespace velmoria
