#pragma once
// DOS services on the Linux file system: drive letters map to host
// directories, host names show as stable upper-case 8.3 names.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_drives.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/dos/dos_paths.hpp"
#include "linux/dos/dos_walk.hpp"
#include "linux/dos/recovery_file.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct LinuxDosConfig {
    // clang-format off
    std::string Drives;            // DOS_DRIVES syntax: "A=/media/floppy;C=/;D=/srv/data:ARCHIVE"; empty: C=/
    std::string StartDirectory;    // host directory the program starts in
    std::string Printer;           // DOS_LPT1 syntax; empty: LPT1.PRN in StartDirectory
    // clang-format on
    std::vector<std::string> Arguments;    // host arguments after the program name
    std::vector<std::string> Environment;  // NAME=value
};

// From the process: its arguments, working directory and environment
// (with COMSPEC naming the suite's command interpreter, beside the program
// or on PATH, when the environment has none).
LinuxDosConfig ConfigFromProcess(int argc, char** argv);

// Before ConfigFromProcess, for a program that is someone's whole session:
// the start directory as the only drive, and programs it starts offer no
// shell (SHELL names nologin, COMSPEC the suite's own interpreter),
// whatever the environment said.
void RestrictProcessEnvironment();

struct SearchSetup;

// Methods are virtual so a test can fix the clock or the free space.
class LinuxDos : public DosServices {
public:
    explicit LinuxDos(LinuxDosConfig config);
    ~LinuxDos() override;

    std::vector<std::string> CommandLine() override;
    int CurrentDrive() override;
    int SelectDisk(int drive) override;
    int GetCurrentDirectory(int drive, std::string& path) override;
    int ChangeDirectory(std::string_view path) override;
    int64_t FreeSpace(int drive) override;
    int FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) override;
    int FindNext(SearchRecord& record) override;
    DosDateTime GetDateTime() override;
    int OpenRead(std::string_view name, TextFile& file) override;
    int OpenReadTrusted(std::string_view name, TextFile& file, DistrustReason& reason) override;
    int Create(std::string_view name, TextFile& file) override;
    int CreateTrusted(std::string_view name, TextFile& file) override;
    int OpenReadStamped(std::string_view name, bool trusted, TextFile& file, DistrustReason& reason,
                        FileStamp& stamp) override;
    int CreateStamped(std::string_view name, bool trusted, TextFile& file, FileStamp& stamp) override;
    std::vector<std::string> Environment() override;
    int Execute(std::string_view path, std::string_view tail) override;
    int FindWritableOnTheWay(std::string_view path, std::string& writable) override;

    // The host path of an existing file or directory that a DOS path names
    // (through the 8.3 names, in any case). 0 when found, else 2, 3 or 15.
    virtual int HostPathOf(std::string_view dosPath, std::string& hostPath);
    // The host path where a file that a DOS path names is created: the
    // existing entry it names, else the upper-case name in its directory.
    // 0 when the directory exists, else 3 or 15.
    virtual int HostPathForCreate(std::string_view dosPath, std::string& hostPath);

    const LinuxDosConfig& Config() const { return config_; }

private:
    PathContext Context();
    int OpenForReading(std::string_view name, bool trusted, TextFile& file, DistrustReason& reason, FileStamp* stamp);
    int CreateFile(std::string_view name, bool trusted, TextFile& file, FileStamp* stamp);
    // The host working directory follows the current drive's directory.
    void FollowCurrentDirectory();
    // After the program changed directories itself (or a child may have).
    void ForgetListings();
    const std::vector<HostIdentity>& AboveRoot(int drive, HostIdentity root);
    // The walk's level of the directory a search's path names, open; null
    // with the DOS error when there is none.
    WalkLevel* DirectoryToSearch(const DosPathParts& parts, int& error);
    // The walk's directory at depth and every one above it, up to /.
    Ancestry WalkAncestors(std::size_t depth, int drive);
    // What the search of the walk's level starts from; the level hands over
    // what was read ahead of it.
    SearchSetup SetupFor(WalkLevel& level, int drive, std::string_view name, uint8_t attribute);
    // Reads the directory and finds its first entry; the level keeps the listing.
    int StartSearch(SearchSetup setup, WalkLevel& level, SearchRecord& record);

    LinuxDosConfig config_;
    DriveTable drives_;
    int currentDrive_ = 2;
    ListingCache listings_;
    HostUser user_;
    std::vector<dev_t> pseudoDevices_;
    RecoveryPlace recovery_;
    // The pool outlives what runs on it.
    WorkPool pool_;
    WalkAhead ahead_{pool_, user_, pseudoDevices_};
    WalkChain walk_;
    // Per drive, the directories above its root, found once per root.
    struct RootAncestry {
        bool Known = false;
        HostIdentity Root{};
        std::vector<HostIdentity> Above;
    };
    std::array<RootAncestry, DriveLetters> aboveRoots_;
};

}  // namespace velmoria
