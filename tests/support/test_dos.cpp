#include "test_dos.hpp"

#include <fstream>
#include <memory>

#include "linux/dos/dos_search.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

// Hands writes on to a real save and then fails them, as a full disk would:
// the save is never committed.
class FailingWrites : public ByteStream {
public:
    FailingWrites(TextFile save, int error) : save_(std::move(save)), error_(error) {}
    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return 0;
    }
    int Write(const char* data, std::size_t size) override {
        save_.Write(std::string_view(data, size));
        return error_;
    }
    int Commit() override { return error_; }
    std::string Describe() const override { return save_.Describe(); }

private:
    TextFile save_;
    int error_;
};

LinuxDosConfig DriveCConfig(const TempTree& driveC, const DosSteering& steering) {
    LinuxDosConfig config;
    config.Drives = "C=" + driveC.Root();
    config.StartDirectory = driveC.Path(steering.StartIn);
    config.Arguments = steering.Arguments;
    config.Environment = steering.Environment;
    return config;
}

DosSteering DriveCSteering(const TempTree& driveC, DosSteering steering) {
    if (!steering.FreeBytes && !steering.FreeBytesOfDrive) steering.FreeBytes = TestDos::DriveCFreeBytes;
    if (steering.StartLog.empty()) steering.StartLog = driveC.Path("run.log");
    return steering;
}

}  // namespace

TestDos::TestDos(LinuxDosConfig config, DosSteering steering)
    : LinuxDos(std::move(config)), Steer(std::move(steering)) {}

TestDos::TestDos(const TempTree& driveC, DosSteering steering)
    : LinuxDos(DriveCConfig(driveC, steering)), Steer(DriveCSteering(driveC, std::move(steering))) {}

void TestDos::CountHostReads(const std::string& log) {
    AddExitHook([log, listings = ListingsRead(), entries = EntriesLookedAt()](int, std::string_view) {
        std::ofstream(log) << ListingsRead() - listings << ' ' << EntriesLookedAt() - entries << '\n';
    });
}

HostReads ReadHostReads(const std::string& log) {
    HostReads reads;
    std::ifstream(log) >> reads.Listings >> reads.Entries;
    return reads;
}

DosDateTime TestDos::GetDateTime() {
    if (Steer.Clock) return Steer.Clock();
    DosDateTime now = LinuxDos::GetDateTime();
    if (Steer.Date) now.Date = *Steer.Date;
    if (Steer.Time) now.Time = *Steer.Time;
    return now;
}

int64_t TestDos::FreeSpace(int drive) {
    if (Steer.FreeBytesOfDrive) {
        const auto it = Steer.FreeBytesOfDrive->find(drive);
        return it == Steer.FreeBytesOfDrive->end() ? -1 : it->second;
    }
    const int64_t real = LinuxDos::FreeSpace(drive);
    return real < 0 || !Steer.FreeBytes ? real : *Steer.FreeBytes;
}

int TestDos::SelectDisk(int drive) {
    const int drives = LinuxDos::SelectDisk(drive);
    return Steer.Drives != 0 ? Steer.Drives : drives;
}

int TestDos::FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) {
    if (Steer.FindFirstCode != 0) return Steer.FindFirstCode;
    return LinuxDos::FindFirst(pattern, attribute, record);
}

int TestDos::Create(std::string_view name, TextFile& file) {
    if (Steer.CreateError != 0) return Steer.CreateError;
    if (name == "LPT1" && Steer.FailedPrinterCreates > 0) {
        --Steer.FailedPrinterCreates;
        return DosAccessDenied;
    }
    return WithWriteError(LinuxDos::Create(name, file), file);
}

int TestDos::CreateStamped(std::string_view name, bool trusted, TextFile& file, FileStamp& stamp) {
    if (Steer.CreateError != 0) return Steer.CreateError;
    return WithWriteError(LinuxDos::CreateStamped(name, trusted, file, stamp), file);
}

int TestDos::WithWriteError(int error, TextFile& file) {
    if (error == 0 && Steer.WriteError != 0) {
        auto failing = std::make_unique<FailingWrites>(std::move(file), Steer.WriteError);
        file.Attach(std::move(failing), true);
    }
    return error;
}

int TestDos::Execute(std::string_view path, std::string_view tail) {
    if (!Steer.StartLog.empty()) {
        std::ofstream log(Steer.StartLog, std::ios::app);
        log << path << '|' << tail;
        if (Steer.Display != nullptr) {
            log << '|' << (Steer.Display->GetCursorShape() != HiddenCursorShape ? "shown" : "hidden");
        }
        log << '\n';
    }
    if (Steer.OnStart) Steer.OnStart(path, tail);
    return path.empty() ? DosFileNotFound : Steer.ExecuteResult;
}

}  // namespace velmoria
