#pragma once
// Whether the program's standard output is a terminal, for programs that
// write binary output there only when it is redirected.

namespace velmoria {

bool StandardOutputIsTerminal();

}  // namespace velmoria
