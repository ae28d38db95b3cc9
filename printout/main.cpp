#include <string>
#include <vector>

#include "linux/terminal/output_terminal.hpp"
#include "printout_program.hpp"

int main(int argc, char** argv) {
    using namespace velmoria;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    PrintoutStreams streams;
    streams.OutIsTerminal = StandardOutputIsTerminal();
    return RunPrintout(ParsePrintoutOptions(arguments), streams);
}
