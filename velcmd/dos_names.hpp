#pragma once
// The host files behind the DOS names of a command line, taken from the
// current directory.
#include <string>
#include <string_view>

class DosNames {
public:
    virtual ~DosNames() = default;
    // The host path of an existing file (not a directory); empty when none.
    virtual std::string ExistingFile(std::string_view dosPath) = 0;
    // Where a file of that name is written: the existing file, or a new one
    // in its directory; empty when the directory does not exist.
    virtual std::string FileToWrite(std::string_view dosPath) = 0;
};
