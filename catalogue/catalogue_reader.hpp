#pragma once
// Reads a catalogue file, kept by the suite or exported by a disk-usage
// browser, as a stream: each entry is handed on as it is read, so a
// catalogue of any size is read in the same small memory. A file that is
// not such a catalogue, or is cut or damaged, stops the reading at the byte
// where it broke.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria {

struct CatalogueMeta {
    std::string Program, Title, Drive, Root, Label, Date;
    int64_t FreeBytes = -1;
    int64_t Timestamp = 0;
    // -1 when the file does not say (a foreign catalogue).
    int64_t Files = -1, Directories = -1, Bytes = -1;
};

struct CatalogueEntry {
    std::string Name;  // host bytes, as kept
    std::string DosName;
    std::string Description;
    uint64_t Size = 0, DiskSize = 0;
    int64_t Modified = 0;
    bool NotRegular = false, OtherFileSystem = false, ReadError = false;
};

class CatalogueVisitor {
public:
    virtual ~CatalogueVisitor() = default;
    virtual void Meta(const CatalogueMeta& meta) = 0;
    // A directory's own entry; its entries follow, then Leave.
    virtual void Enter(const CatalogueEntry& directory) = 0;
    virtual void Leave() = 0;
    virtual void File(const CatalogueEntry& file) = 0;
    // Asked now and then: true ends the reading early (not as a fault).
    virtual bool Done() { return false; }
};

// Where and why a file broke.
struct CatalogueFault {
    uint64_t Byte = 0;  // from 0
    std::string Reason;
};

// Reads text whole: false with fault set when it is not a catalogue.
bool ReadCatalogueText(std::string_view text, CatalogueVisitor& visitor, CatalogueFault& fault);
// The same from an open descriptor, read in pieces of piece bytes.
inline constexpr std::size_t CataloguePiece = 1024 * 1024;
bool ReadCatalogueFile(int fd, CatalogueVisitor& visitor, CatalogueFault& fault, std::size_t piece = CataloguePiece);
// Only the header: stops after it.
bool ReadCatalogueMeta(int fd, CatalogueMeta& meta, CatalogueFault& fault);

}  // namespace velmoria
