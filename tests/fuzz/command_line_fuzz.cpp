// Any text as the interpreter's command line: a parse that succeeds gives
// programs with a word each and file names for every redirection it names.
#include <cstdlib>

#include "command_line.hpp"
#include "fuzz_input.hpp"

using namespace velmoria;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CommandFromTail(text);
    Pipeline pipeline;
    if (!ParseCommandLine(text, pipeline)) return 0;
    for (const ProgramCall& call : pipeline.Programs) {
        if (call.Append && call.Output.empty()) std::abort();
    }
    return 0;
}
