// Any bytes as a DOS text file, read in pieces of any size: lines never
// exceed what the caller keeps, and reading always reaches the end.
#include <cstdlib>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t max = input.Choice();
    const std::size_t piece = 1 + input.Choice();
    const std::string_view text = input.Rest();
    TextFile file(std::make_unique<MemoryStream>(text, piece), true);
    std::string line;
    std::size_t lines = 0;
    while (!file.AtEnd()) {
        file.ReadLine(line, max);
        if (line.size() > max) std::abort();
        if (++lines > text.size() + 1) std::abort();  // every line takes at least one byte
    }
    return 0;
}
