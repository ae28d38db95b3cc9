#include "linux/terminal/output_terminal.hpp"

#include <unistd.h>

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
