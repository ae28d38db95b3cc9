#include "catalogue_keeper.hpp"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "host_tree_walk.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

class HostKeptCatalogue final : public KeptCatalogue {
public:
    HostKeptCatalogue(std::string root, std::unique_ptr<CatalogueWriter> writer)
        : root_(std::move(root)), writer_(std::move(writer)) {
        // Ctrl-Break ends the program without unwinding: the half-written
        // file must still go.
        hook_ = AddExitHook([this](int, std::string_view) { Stop(); });
        walk_ = std::thread([this] { whole_ = WalkHostTree(root_, *writer_, stop_, error_); });
    }
    ~HostKeptCatalogue() override {
        Stop();
        RemoveExitHook(hook_);
    }

    std::string Finish() override {
        if (walk_.joinable()) walk_.join();
        if (!whole_) {
            writer_->Abandon();
            return error_.empty() ? "the walk was stopped" : error_;
        }
        std::string path, error;
        if (!writer_->Finish(path, error)) return error;
        return {};
    }

private:
    void Stop() {
        stop_ = true;
        // The walk itself may end the program (its heap exhausted).
        if (walk_.joinable() && walk_.get_id() != std::this_thread::get_id()) walk_.join();
        writer_->Abandon();
    }

    std::string root_;
    std::unique_ptr<CatalogueWriter> writer_;
    std::atomic<bool> stop_{false};
    bool whole_ = false;
    std::string error_;
    int hook_ = 0;
    std::thread walk_;
};

class HostKeeper final : public CatalogueKeeper {
public:
    HostKeeper(std::string directory, DriveTable drives)
        : directory_(std::move(directory)), drives_(std::move(drives)) {}

    std::unique_ptr<KeptCatalogue> Start(const KeepRequest& request, std::string& problem) override {
        const int drive = request.DriveLetter - 'A';
        if (drive < 0 || drive >= DriveLetters || !drives_[static_cast<std::size_t>(drive)].Mapped) {
            problem = std::string(1, request.DriveLetter) + ": is no host directory";
            return nullptr;
        }
        const std::string& root = drives_[static_cast<std::size_t>(drive)].Root;
        auto writer = std::make_unique<CatalogueWriter>();
        const CatalogueHeader header =
            HeaderFor("inventory", root, drives_, request.Title, request.Label, request.FreeBytes, request.When);
        if (!writer->Open(directory_, header, problem)) return nullptr;
        return std::make_unique<HostKeptCatalogue>(root, std::move(writer));
    }

private:
    std::string directory_;
    DriveTable drives_;
};

}  // namespace

std::string CatalogueDate(const DosDateTime& when) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.Date.Year % 10000, when.Date.Month % 100,
                  when.Date.Day % 100, when.Time.Hour % 100, when.Time.Minute % 100, when.Time.Second % 100);
    return text;
}

CatalogueHeader HeaderFor(std::string program, std::string root, const DriveTable& drives, std::string title,
                          std::string label, int64_t freeBytes, const DosDateTime& when) {
    CatalogueHeader header;
    header.Program = std::move(program);
    for (int d = 0; d < DriveLetters; ++d) {
        if (drives[static_cast<std::size_t>(d)].Mapped && drives[static_cast<std::size_t>(d)].Root == root) {
            header.Drive = std::string(1, static_cast<char>('A' + d));
            break;
        }
    }
    header.Root = std::move(root);
    header.Title = std::move(title);
    header.Label = std::move(label);
    header.FreeBytes = freeBytes;
    header.Date = CatalogueDate(when);
    std::tm local{};
    local.tm_year = when.Date.Year - 1900;
    local.tm_mon = when.Date.Month - 1;
    local.tm_mday = when.Date.Day;
    local.tm_hour = when.Time.Hour;
    local.tm_min = when.Time.Minute;
    local.tm_sec = when.Time.Second;
    local.tm_isdst = -1;
    header.Timestamp = static_cast<int64_t>(std::mktime(&local));
    return header;
}

std::unique_ptr<CatalogueKeeper> MakeCatalogueKeeper(std::string directory, DriveTable drives) {
    return std::make_unique<HostKeeper>(std::move(directory), std::move(drives));
}

std::unique_ptr<CatalogueKeeper> CatalogueKeeperFromEnvironment() {
    const char* keep = std::getenv("INVENTORY_KEEP");
    if (!keep || !*keep) return nullptr;
    char cwd[PATH_MAX];
    const std::string start = NormalHostPath(getcwd(cwd, sizeof cwd) ? cwd : "/", "/");
    const char* drives = std::getenv("DOS_DRIVES");
    DriveTable table = ParseDrives(drives ? drives : "", start);
    // LinuxDos reports the roots it refuses; here they are only left out.
    ResolveDriveRoots(table);
    return MakeCatalogueKeeper(NormalHostPath(keep, start), std::move(table));
}

}  // namespace velmoria
