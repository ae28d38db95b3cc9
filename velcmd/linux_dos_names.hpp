#pragma once
// The DOS names of the Linux DOS services: drive letters, 8.3 short names
// and any case, from the current directory.
#include "dos_names.hpp"
#include "linux/dos/linux_dos.hpp"

namespace velmoria {

class LinuxDosNames : public DosNames {
public:
    explicit LinuxDosNames(LinuxDos& dos) : dos_(dos) {}
    std::string ExistingFile(std::string_view dosPath) override;
    std::string FileToWrite(std::string_view dosPath) override;
    int OpenPrinter(int& fd) override;

private:
    LinuxDos& dos_;
};

}  // namespace velmoria
