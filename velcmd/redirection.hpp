#pragma once
// The files a command line's "<", ">" and ">>" name, opened on the host.
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "dos_names.hpp"
#include "linux/host_fd.hpp"

namespace velmoria {

// Opens the call's input and output files (close-on-exec); false with the
// message to show when one cannot be opened. LPT1 and PRN are the printer
// as DOS_LPT1 says, CON the terminal (standard input or output where there
// is no controlling terminal), NUL nothing, each with any extension; the
// other DOS devices are not ready. Nothing is created for a device name.
bool OpenRedirections(const ProgramCall& call, DosNames& names, HostFd& input, HostFd& output, std::string& message);

}  // namespace velmoria
