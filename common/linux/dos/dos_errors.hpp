#pragma once
// The one translation of host errors into DOS error codes (or 150 plus a
// critical error number, the form a failed disk or printer operation takes).
#include "machine/dos_error_codes.hpp"

namespace velmoria {

// What the failing host call was doing: an I/O error is a read fault or a
// write fault depending on the direction.
enum class HostOperation { Other, Read, Write };

int DosErrorFromErrno(int hostErrno, HostOperation operation = HostOperation::Other);

}  // namespace velmoria
