#pragma once
// One run of printout: options in, pages out, an exit code back.
#include <cstdio>

#include "printout_options.hpp"

namespace velmoria {

struct PrintoutStreams {
    std::FILE* In = stdin;
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool OutIsTerminal = false;
};

// 0 when the pages were written (or help or version shown); 1 when the
// input could not be read, the output not written, or a PDF would have no
// page; 2 for a command line it does not understand.
int RunPrintout(const PrintoutOptions& options, const PrintoutStreams& streams);

}  // namespace velmoria
