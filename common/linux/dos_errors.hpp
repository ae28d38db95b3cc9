#pragma once
// The one translation of host errors into DOS error codes (or 150 plus a
// critical error number, the form a failed disk or printer operation takes).

// What the failing host call was doing: an I/O error is a read fault or a
// write fault depending on the direction.
enum class HostOperation { Other, Read, Write };

constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosInsufficientMemory = 8;
constexpr int DosWriteProtected = 150;
constexpr int DosDriveNotReady = 152;
constexpr int DosWriteFault = 160;
constexpr int DosReadFault = 161;
constexpr int DosGeneralFailure = 162;

int DosErrorFromErrno(int hostErrno, HostOperation operation = HostOperation::Other);
