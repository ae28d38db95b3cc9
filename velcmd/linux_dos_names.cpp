#include "linux_dos_names.hpp"

#include <sys/stat.h>

#include "dos_printer_stream.hpp"

std::string LinuxDosNames::ExistingFile(std::string_view dosPath) {
    std::string hostPath;
    if (dos_.HostPathOf(dosPath, hostPath) != 0) return {};
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return hostPath;
}

std::string LinuxDosNames::FileToWrite(std::string_view dosPath) {
    std::string hostPath;
    if (dos_.HostPathForCreate(dosPath, hostPath) != 0) return {};
    return hostPath;
}

int LinuxDosNames::OpenPrinter(int& fd) {
    return OpenPrinterDescriptor(dos_.Config().Printer, dos_.Config().StartDirectory, fd);
}
