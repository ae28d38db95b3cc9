#include "linux/terminal/output_terminal.hpp"

#include <unistd.h>

namespace velmoria {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace velmoria
