// Terminal bytes in arbitrary pieces, with the ESC wait running out at
// arbitrary points: the decoder must never hold a key forever or crash.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "linux/terminal/terminal_keys.hpp"
#include "machine/pc_keys.hpp"

using namespace velmoria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    KeyDecoder decoder({{"\x1b[99~", {0, PcScan::F10}}}, (input.Choice() & 1) != 0);
    std::string_view bytes = input.Rest();
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), 1 + static_cast<uint8_t>(bytes.front()) % 7);
        decoder.Feed(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        if (!bytes.empty() && (static_cast<uint8_t>(bytes.front()) & 0x80) != 0) decoder.Expire();
        while (decoder.HasKey()) decoder.Pop();
        decoder.TakeBreak();
    }
    decoder.Expire();
    while (decoder.HasKey()) decoder.Pop();
    if (decoder.Waiting()) std::abort();  // an expired wait leaves nothing pending
    return 0;
}
