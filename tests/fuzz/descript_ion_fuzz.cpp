// Any bytes as descript.ion: they are written back byte for byte, every
// description comes out as one line of text, and an entry made again from
// its name and description reads back as the same.
#include <cstdlib>
#include <string>

#include "descript_ion_format.hpp"

using namespace velmoria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DescriptIonFile file = ParseDescriptIon(bytes);
    if (WriteDescriptIon(file) != bytes) std::abort();
    for (DescriptIonLine& line : file.Lines) {
        if (line.Bytes.find('\n') != std::string::npos) std::abort();
        if (!line.IsEntry) continue;
        for (const char c : DescriptionOfEntry(line, file.Encoding)) {
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
        const std::string name = line.Name;
        const std::string text = line.Text;
        if (!RebuildEntry(line)) continue;
        const DescriptIonFile again = ParseDescriptIon(line.Bytes);
        if (again.Lines.size() != 1 || !again.Lines[0].IsEntry) std::abort();
        if (again.Lines[0].Name != name || again.Lines[0].Text != text) std::abort();
    }
    return 0;
}
