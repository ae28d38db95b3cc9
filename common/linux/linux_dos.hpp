#pragma once
// DOS services on the Linux file system: drive letters map to host
// directories, host names show as stable upper-case 8.3 names.
#include <string>
#include <vector>

#include "dos_services.hpp"

struct LinuxDosConfig {
    std::string Drives;            // DOS_DRIVES syntax: "A=/media/floppy;C=/;D=/srv/data:ARCHIVE"; empty: C=/
    std::string StartDirectory;    // host directory the program starts in
    std::string Printer;           // DOS_LPT1 syntax; empty: LPT1.PRN in StartDirectory
    std::vector<std::string> Arguments;    // host arguments after the program name
    std::vector<std::string> Environment;  // NAME=value
};

// From the process: its arguments, working directory and environment.
LinuxDosConfig ConfigFromProcess(int argc, char** argv);

// Methods are virtual so a test can fix the clock or the free space.
class LinuxDos : public DosServices {
public:
    explicit LinuxDos(LinuxDosConfig config);
    ~LinuxDos() override;
    // (Members filled in with the DOS services.)
};
