#pragma once
// The DOS services of the tests: LinuxDos on real host directories, with
// what a test must pin fixed (the clock, the free space), the failures it
// needs steered, and program starts recorded instead of run.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dos/linux_dos.hpp"
#include "machine/console.hpp"
#include "temp_tree.hpp"

namespace velmoria {

// A field left as it is leaves that service as LinuxDos gives it.
struct DosSteering {
    // For a TestDos on a temporary tree: the host arguments and environment,
    // and the directory below the drive's root it starts in.
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;
    std::string StartIn;

    std::optional<DosDate> Date;
    std::optional<DosTime> Time;
    // When set, each reading of the clock is its next answer (Date and Time
    // left aside): a clock that moves as the test scripts it.
    std::function<DosDateTime()> Clock;
    // Free bytes of every drive there is; a drive that is not there stays -1.
    std::optional<int64_t> FreeBytes;
    // Free bytes by drive number (1 = A); when set, the drives left out have none (-1).
    std::optional<std::map<int, int64_t>> FreeBytesOfDrive;
    int Drives = 0;                // when not 0, the number of drives SelectDisk returns
    int FindFirstCode = 0;         // when not 0, every FindFirst fails with it
    int CreateError = 0;           // when not 0, every Create (stamped or not) fails with it
    int WriteError = 0;            // when not 0, a created file takes the writes, then fails with it, unsaved
    int FailedPrinterCreates = 0;  // so many Creates of "LPT1" fail with 5 first

    // Programs never run. Each start is a line "path|tail" in StartLog when
    // one is named, ending in "|shown" or "|hidden" when Display is set (the
    // cursor as the child would find it); OnStart sees each start too.
    std::string StartLog;
    Console* Display = nullptr;
    std::function<void(std::string_view path, std::string_view tail)> OnStart;
    int ExecuteResult = 0;  // what a start returns; an empty path names no program (2)
};

// Directory listings read and entries looked at one by one (a stat each).
struct HostReads {
    uint64_t Listings = 0;
    uint64_t Entries = 0;
};
HostReads ReadHostReads(const std::string& log);

class TestDos : public LinuxDos {
public:
    explicit TestDos(LinuxDosConfig config, DosSteering steering = {});
    // The tree is drive C with DriveCFreeBytes free, and program starts go
    // to its run.log, unless steering says otherwise.
    static constexpr int64_t DriveCFreeBytes = 1234 * 1024 + 1023;
    explicit TestDos(const TempTree& driveC, DosSteering steering = {});

    DosSteering Steer;

    DosDateTime GetDateTime() override;
    int64_t FreeSpace(int drive) override;
    int SelectDisk(int drive) override;
    int FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) override;
    int Create(std::string_view name, TextFile& file) override;
    int CreateStamped(std::string_view name, bool trusted, TextFile& file, FileStamp& stamp) override;
    int Execute(std::string_view path, std::string_view tail) override;

    // What the run reads of the host from now on is written to log as the
    // program ends (in the child process that runs it): see ReadHostReads.
    void CountHostReads(const std::string& log);

private:
    // A created file that the steering makes fail its writes.
    int WithWriteError(int error, TextFile& file);
};

}  // namespace velmoria
