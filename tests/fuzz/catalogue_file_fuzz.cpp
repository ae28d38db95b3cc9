// Any bytes as a catalogue file: read whole and read from a file in pieces
// of any size, the two readings see the same entries and the same fault,
// directories are left as often as entered, and a fault lies inside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue_reader.hpp"
#include "fuzz_input.hpp"

using namespace velmoria;

namespace {

struct Events final : CatalogueVisitor {
    std::vector<std::string> Seen;
    long Depth = 0;
    void Meta(const CatalogueMeta& meta) override { Seen.push_back("m" + meta.Title + "\n" + meta.Label); }
    void Enter(const CatalogueEntry& d) override {
        ++Depth;
        Seen.push_back("d" + d.Name + "\n" + d.DosName + "\n" + std::to_string(d.Size));
    }
    void Leave() override {
        if (--Depth < 0) std::abort();
        Seen.push_back("l");
    }
    void File(const CatalogueEntry& f) override {
        Seen.push_back("f" + f.Name + "\n" + f.Description + "\n" + std::to_string(f.Size) +
                       std::to_string(f.Modified));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t piece = 1 + input.Choice() % 64;
    const std::string_view text = input.Rest();

    Events whole;
    CatalogueFault fault;
    const bool read = ReadCatalogueText(text, whole, fault);
    if (read != fault.Reason.empty() || fault.Byte > text.size()) std::abort();
    if (read && whole.Depth != 0) std::abort();

    const int fd = memfd_create("catalogue", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    lseek(fd, 0, SEEK_SET);
    Events pieces;
    CatalogueFault pieceFault;
    const bool readInPieces = ReadCatalogueFile(fd, pieces, pieceFault, piece);
    close(fd);
    if (readInPieces != read || pieceFault.Byte != fault.Byte || pieceFault.Reason != fault.Reason) std::abort();
    if (pieces.Seen != whole.Seen) std::abort();
    return 0;
}
