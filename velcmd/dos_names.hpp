#pragma once
// The host files behind the DOS names of a command line, taken from the
// current directory, and the printer.
#include <string>
#include <string_view>

namespace velmoria {

class DosNames {
public:
    virtual ~DosNames() = default;
    // The host path of an existing file (not a directory); empty when none.
    virtual std::string ExistingFile(std::string_view dosPath) = 0;
    // Where a file of that name is written: the existing file, or a new one
    // in its directory; empty when the directory does not exist.
    virtual std::string FileToWrite(std::string_view dosPath) = 0;
    // The printer opened for writing: fd (close-on-exec) or -1; 0 when
    // opened, else the DOS error.
    virtual int OpenPrinter(int& fd) = 0;
};

}  // namespace velmoria
