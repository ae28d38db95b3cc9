#include "linux_dos_names.hpp"

#include <sys/stat.h>

#include "linux/dos/dos_printer_stream.hpp"
#include "linux/dos/dos_short_names.hpp"

namespace velmoria {

namespace {

// Words from the host's command line are UTF-8, DOS names code page 437:
// a word whose every character the code page has is taken in it (café to
// CAFÉ.TXT); any other is left as written, to meet its host name exactly.
std::string DosFormOfWord(std::string_view word) {
    bool exact = false;
    std::string dos = HostNameToDos(word, exact);
    return exact ? dos : std::string(word);
}

}  // namespace

std::string LinuxDosNames::ExistingFile(std::string_view dosPath) {
    std::string hostPath;
    if (dos_.HostPathOf(DosFormOfWord(dosPath), hostPath) != 0) return {};
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
    return hostPath;
}

std::string LinuxDosNames::FileToWrite(std::string_view dosPath) {
    std::string hostPath;
    if (dos_.HostPathForCreate(DosFormOfWord(dosPath), hostPath) != 0) return {};
    return hostPath;
}

int LinuxDosNames::OpenPrinter(int& fd) {
    return OpenPrinterDescriptor(dos_.Config().Printer, dos_.Config().StartDirectory, fd);
}

}  // namespace velmoria
