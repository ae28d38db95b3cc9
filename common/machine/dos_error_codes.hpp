#pragma once
// DOS error codes, and 150 plus a critical error number for a failed disk
// or printer operation: what every failing DOS service returns.

namespace velmoria {

enum DosError : int {
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInsufficientMemory = 8,
    DosInvalidDrive = 15,
    DosNoMoreFiles = 18,
    DosWriteProtected = 150,
    DosDriveNotReady = 152,
    DosWriteFault = 160,
    DosReadFault = 161,
    DosGeneralFailure = 162,
};

}  // namespace velmoria
