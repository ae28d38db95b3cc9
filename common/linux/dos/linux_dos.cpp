#include "linux/dos/linux_dos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <typeinfo>

#include "linux/dos/dos_errors.hpp"
#include "linux/dos/dos_failures.hpp"
#include "linux/dos/dos_file_streams.hpp"
#include "linux/dos/dos_printer_stream.hpp"
#include "linux/dos/dos_program_start.hpp"
#include "linux/dos/dos_search.hpp"
#include "linux/dos/dos_short_names.hpp"
#include "linux/dos/dos_walk.hpp"
#include "linux/dos/interpreter_lookup.hpp"
#include "linux/dos/link_hops.hpp"
#include "linux/dos/recovery_file.hpp"
#include "machine/runtime_error.hpp"

extern char** environ;

namespace velmoria {

namespace {

bool IsPrinterName(std::string_view name) {
    const std::string upper = UpperAscii(name);
    return upper == "LPT1" || upper == "LPT1:" || upper == "PRN" || upper == "PRN:";
}

std::size_t LastComponentStart(std::string_view name) {
    const std::size_t split = name.find_last_of("\\/:");
    return split == std::string_view::npos ? 0 : split + 1;
}

// MENU.SYS is kept as MENU.BAK, as DOS programs keep their files.
std::string BackupName(std::string_view name) {
    const std::size_t start = LastComponentStart(name);
    const std::size_t dot = name.find('.', start);
    return std::string(name.substr(0, dot == std::string_view::npos ? name.size() : dot)) + ".BAK";
}

// The directory part of a search pattern (with its separator or drive)
// and the name searched for in it. False when there is no name.
bool SplitSearchPattern(std::string_view pattern, std::string_view& directory, std::string_view& name) {
    const std::size_t split = pattern.find_last_of("\\/");
    directory = {};
    name = pattern;
    if (split != std::string_view::npos) {
        directory = pattern.substr(0, split + 1);
        name = pattern.substr(split + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        directory = pattern.substr(0, 2);
        name = pattern.substr(2);
    }
    return !name.empty();
}

// Why a directory a path names could not be opened for a search: a
// directory that cannot be read is no missing path.
int UnopenableDirectoryError(const std::string& hostPath) {
    HostFd probe(open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int error = probe.IsOpen() ? 0 : errno;
    struct stat st {};
    const bool isDirectory = stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return !isDirectory || error == ENOENT || error == ENOTDIR ? DosPathNotFound : DosFileNotFound;
}

std::string JoinWalked(const std::string& walked, const std::string& name) {
    if (name == "..") {
        const std::size_t slash = walked.find_last_of('/');
        return slash == 0 || slash == std::string::npos ? "/" : walked.substr(0, slash);
    }
    return walked == "/" ? walked + name : walked + "/" + name;
}

// In a sticky directory the user may write, only the user's own entries
// (or all, in one of the user's own) can be renamed or removed.
bool MaySwapEntry(const HostUser& user, const struct stat& holder, const struct stat& entry) {
    if (!user.MayWrite(holder)) return false;
    if ((holder.st_mode & S_ISVTX) == 0 || user.Uid == 0) return true;
    return holder.st_uid == user.Uid || entry.st_uid == user.Uid;
}

// Walks hostPath one name and one link at a time from the root; every
// directory a name is looked up in, every link and the end are judged as
// they are opened, so what is judged is what the path leads to.
int WritableOnHostPath(const HostUser& user, const std::string& hostPath, std::string& writable) {
    writable.clear();
    HostFd directory(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat holder {};
    if (!directory.IsOpen() || fstat(directory.Get(), &holder) != 0) return DosPathNotFound;
    std::string walked = "/";
    std::deque<std::string> names;
    PushPathNames(hostPath, names);
    if (names.empty() && user.MayWrite(holder)) writable = walked;
    int hops = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        const std::string here = JoinWalked(walked, name);
        HostFd entry(openat(directory.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!entry.IsOpen() || fstat(entry.Get(), &st) != 0) return names.empty() ? DosFileNotFound : DosPathNotFound;
        if (name != ".." && MaySwapEntry(user, holder, st)) {
            writable = walked;
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            // Anyone else's link may be made to lead elsewhere at any moment.
            if (IsForeignOwner(st.st_uid) || ++hops > MaxLinkHops) {
                writable = here;
                return 0;
            }
            std::string target(PATH_MAX + 1, '\0');
            const ssize_t n = readlinkat(entry.Get(), "", target.data(), PATH_MAX);
            if (n < 0) return DosPathNotFound;
            target.resize(static_cast<std::size_t>(n));
            if (!target.empty() && target[0] == '/') {
                directory = HostFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!directory.IsOpen() || fstat(directory.Get(), &holder) != 0) return DosPathNotFound;
                walked = "/";
            }
            PushPathNames(target, names);
            if (names.empty() && user.MayWrite(holder)) writable = walked;
            continue;
        }
        if (names.empty()) {
            if (user.MayWrite(st)) writable = here;
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) return DosPathNotFound;
        directory = std::move(entry);
        holder = st;
        walked = here;
    }
    return 0;
}

}  // namespace

void RestrictProcessEnvironment() {
    // The start directory, from which relative roots are taken.
    setenv("DOS_DRIVES", "C=.", 1);
    setenv("SHELL", "/usr/sbin/nologin", 1);
    // Beside the program only: a PATH is the user's to set.
    setenv("COMSPEC", SuiteInterpreterPath(SuiteProgramFolder(), "").c_str(), 1);
}

LinuxDosConfig ConfigFromProcess(int argc, char** argv) {
    LinuxDosConfig config;
    if (const char* drives = getenv("DOS_DRIVES")) config.Drives = drives;
    if (const char* printer = getenv("DOS_LPT1")) config.Printer = printer;
    char cwd[PATH_MAX];
    config.StartDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
    for (int i = 1; i < argc; ++i) config.Arguments.emplace_back(argv[i]);
    bool hasInterpreter = false;
    for (char** entry = environ; entry && *entry; ++entry) {
        config.Environment.emplace_back(*entry);
        if (config.Environment.back().rfind("COMSPEC=", 0) == 0) hasInterpreter = true;
    }
    if (!hasInterpreter) {
        const char* path = getenv("PATH");
        config.Environment.push_back("COMSPEC=" + SuiteInterpreterPath(SuiteProgramFolder(), path ? path : ""));
    }
    return config;
}

LinuxDos::LinuxDos(LinuxDosConfig config)
    : config_(std::move(config)),
      user_(HostUser::Current()),
      pseudoDevices_(PseudoFileSystemDevices()),
      recovery_(RecoveryPlaceFrom(config_.Environment)) {
    const std::string start = NormalHostPath(config_.StartDirectory, "/");
    config_.StartDirectory = start;
    drives_ = ParseDrives(config_.Drives, start);
    for (const std::string& refusal : ResolveDriveRoots(drives_)) {
        // A full-screen program holds standard error until its screen is gone.
        const std::string line = refusal + "\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    }
    int drive = 0;
    std::vector<std::string> below;
    if (LocateHostDirectory(drives_, start, drive, below)) {
        currentDrive_ = drive;
        drives_[drive].Current = below;
    } else {
        // Nothing holds it: the root of C:, or of the first drive there is.
        currentDrive_ = 2;
        for (int i = 0; i < DriveLetters && !drives_[currentDrive_].Mapped; ++i) {
            if (drives_[i].Mapped) currentDrive_ = i;
        }
    }
    FollowCurrentDirectory();
}

LinuxDos::~LinuxDos() = default;

PathContext LinuxDos::Context() { return {drives_, currentDrive_, listings_}; }

void LinuxDos::FollowCurrentDirectory() {
    const DosDrive& drive = drives_[currentDrive_];
    if (!drive.Mapped) return;
    if (chdir(JoinHostPath(drive.Root, drive.Current).c_str()) != 0) {
        // The directory is gone; the host stays where it was.
    }
}

std::vector<std::string> LinuxDos::CommandLine() {
    std::string tail;
    for (const std::string& argument : config_.Arguments) {
        if (!tail.empty()) tail += ' ';
        tail += argument;
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : tail) {
        if (static_cast<unsigned char>(c) <= 0x20) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

int LinuxDos::CurrentDrive() { return currentDrive_; }

int LinuxDos::SelectDisk(int drive) {
    if (drive >= 0 && drive < DriveLetters && drives_[drive].Mapped) {
        currentDrive_ = drive;
        FollowCurrentDirectory();
    }
    return DriveCount(drives_);
}

int LinuxDos::GetCurrentDirectory(int drive, std::string& path) {
    const int index = drive == 0 ? currentDrive_ : drive - 1;
    if (index < 0 || index >= DriveLetters || !drives_[index].Mapped) return DosInvalidDrive;
    path = DosFormOfCurrent(drives_[index], listings_);
    return 0;
}

int LinuxDos::ChangeDirectory(std::string_view path) {
    DosPathParts parts;
    if (path.empty() || !SplitDosPath(path, parts)) return DosPathNotFound;
    if (parts.Drive >= 0) {
        if (parts.Drive >= DriveLetters || !drives_[parts.Drive].Mapped) return DosInvalidDrive;
        SelectDisk(parts.Drive);
    }
    ResolvedPath resolved;
    if (int error = ResolveDirectory(Context(), parts, resolved)) return error;
    if (access(resolved.HostPath.c_str(), X_OK) != 0) return DosErrorFromErrno(errno);
    drives_[resolved.Drive].Current = resolved.Names;
    FollowCurrentDirectory();
    return 0;
}

int64_t LinuxDos::FreeSpace(int drive) {
    const int index = drive == 0 ? currentDrive_ : drive - 1;
    if (index < 0 || index >= DriveLetters || !drives_[index].Mapped) return -1;
    const DosDrive& dosDrive = drives_[index];
    struct statvfs fs {};
    if (statvfs(JoinHostPath(dosDrive.Root, dosDrive.Current).c_str(), &fs) != 0 &&
        statvfs(dosDrive.Root.c_str(), &fs) != 0) {
        return -1;
    }
    const unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

const std::vector<HostIdentity>& LinuxDos::AboveRoot(int drive, HostIdentity root) {
    RootAncestry& ancestry = aboveRoots_[drive];
    if (ancestry.Known && ancestry.Root == root) return ancestry.Above;
    ancestry = RootAncestry{true, root, {}};
    std::string path = drives_[drive].Root;
    while (path != "/") {
        path.erase(path.rfind('/'));
        if (path.empty()) path = "/";
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) ancestry.Above.emplace_back(st.st_dev, st.st_ino);
    }
    return ancestry.Above;
}

int LinuxDos::FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) {
    record.State.reset();
    std::string_view directory;
    std::string_view name;
    DosPathParts parts;
    if (!SplitSearchPattern(pattern, directory, name) || !SplitDosPath(directory, parts)) return DosPathNotFound;
    int error = 0;
    WalkLevel* level = DirectoryToSearch(parts, error);
    if (!level) return error;
    const int drive = parts.Drive < 0 ? currentDrive_ : parts.Drive;
    SearchSetup setup = SetupFor(*level, drive, name, attribute);
    setup.Use = record.Use;
    return StartSearch(std::move(setup), *level, record);
}

WalkLevel* LinuxDos::DirectoryToSearch(const DosPathParts& parts, int& error) {
    error = DosPathNotFound;
    // A walk's next directory comes from the one above it; any other path
    // is resolved, and the walk goes on from there.
    bool vanished = false;
    WalkLevel* level = walk_.Step(drives_, currentDrive_, parts, ahead_, vanished);
    if (level || vanished) return level;
    ResolvedPath resolved;
    if (ResolveNames(Context(), parts, resolved) != 0) return nullptr;
    level = walk_.Rebuild(drives_, parts, resolved, ahead_);
    if (!level) error = UnopenableDirectoryError(resolved.HostPath);
    return level;
}

Ancestry LinuxDos::WalkAncestors(std::size_t depth, int drive) {
    // The directories a search's links could lead back to: the searched
    // one, every one on the way from its drive's root, and those above it.
    const std::vector<WalkLevel>& levels = walk_.Levels();
    auto ancestors = std::make_shared<std::vector<HostIdentity>>();
    ancestors->reserve(depth + 8);
    for (std::size_t k = depth + 1; k-- > 0;) {
        ancestors->emplace_back(levels[k].Open.Stat.st_dev, levels[k].Open.Stat.st_ino);
    }
    const std::vector<HostIdentity>& above = AboveRoot(drive, ancestors->back());
    ancestors->insert(ancestors->end(), above.begin(), above.end());
    return ancestors;
}

SearchSetup LinuxDos::SetupFor(WalkLevel& level, int drive, std::string_view name, uint8_t attribute) {
    const std::vector<WalkLevel>& levels = walk_.Levels();
    const std::size_t depth = static_cast<std::size_t>(&level - levels.data());
    if (!level.Open.Ancestors) level.Open.Ancestors = WalkAncestors(depth, drive);
    SearchSetup setup;
    setup.Where = level.Open;
    setup.Root = depth == 0;
    if (!setup.Root) setup.Parent = DirectoryStamp::Of(levels[depth - 1].Open.Stat);
    setup.Pattern = std::string(name);
    setup.Attribute = attribute;
    setup.Label = drives_[drive].Label;
    setup.Prepared = std::move(level.Prepared);
    return setup;
}

int LinuxDos::StartSearch(SearchSetup setup, WalkLevel& level, SearchRecord& record) {
    const std::string hostPath = walk_.HostPathOf(level);
    const DirectoryStamp stamp = DirectoryStamp::Of(level.Open.Stat);
    // A listing kept under the stamp the directory was opened with is what
    // reading it would give (a lookup of MENU.SYS has just read it).
    if (!setup.Prepared.Listing) setup.Prepared = {listings_.Find(hostPath, stamp), {}};
    auto search = std::make_unique<DirectorySearch>(std::move(setup), user_, pseudoDevices_, pool_);
    if (search->Read() != 0) return DosFileNotFound;
    // The walk goes on through what the search read, and paths resolve through it.
    level.Listing = search->Listing();
    listings_.Put(hostPath, stamp, search->Listing());
    const int result = search->Next(record);
    record.State = std::move(search);
    return result;
}

int LinuxDos::FindNext(SearchRecord& record) {
    // A record filled by another implementation holds state of another kind.
    SearchState* state = record.State.get();
    if (!state || typeid(*state) != typeid(DirectorySearch)) return DosNoMoreFiles;
    return static_cast<DirectorySearch*>(state)->Next(record);
}

DosDateTime LinuxDos::GetDateTime() {
    // One clock for both: time() follows a coarser clock that lags this
    // one by up to a tick.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
            {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)}};
}

int LinuxDos::OpenForReading(std::string_view name, bool trusted, TextFile& file, DistrustReason& reason,
                             FileStamp* stamp) {
    reason = DistrustReason::None;
    if (stamp) *stamp = FileStamp{};
    std::unique_ptr<ByteStream> stream;
    if (IsPrinterName(name)) {
        file.Attach(PrinterReadStream(config_.Printer, config_.StartDirectory), false);
        return 0;
    }
    ForgetHostError();
    ResolvedPath resolved;
    if (int error = ResolveExisting(Context(), name, resolved)) {
        if (stamp) stamp->Is = FileStamp::State::Absent;
        return error == DosInvalidDrive ? DosPathNotFound : error;
    }
    if (int error = OpenFileReadStream(resolved.HostPath, trusted, stream, reason, stamp)) return error;
    file.Attach(NotingFailures(std::move(stream), FileAction::Read, std::string(name)), true);
    return 0;
}

int LinuxDos::OpenRead(std::string_view name, TextFile& file) {
    DistrustReason unused;
    return OpenForReading(name, false, file, unused, nullptr);
}

int LinuxDos::OpenReadTrusted(std::string_view name, TextFile& file, DistrustReason& reason) {
    return OpenForReading(name, true, file, reason, nullptr);
}

int LinuxDos::OpenReadStamped(std::string_view name, bool trusted, TextFile& file, DistrustReason& reason,
                              FileStamp& stamp) {
    return OpenForReading(name, trusted, file, reason, &stamp);
}

int LinuxDos::CreateFile(std::string_view name, bool trusted, TextFile& file, FileStamp* stamp) {
    std::unique_ptr<ByteStream> stream;
    if (IsPrinterName(name)) {
        const int error = OpenPrinterStream(config_.Printer, config_.StartDirectory, stream);
        // A printer that cannot be opened still says which one and why.
        if (stream) file.Attach(std::move(stream), false);
        return error;
    }
    // A save that fails says why, should the program give up on it.
    ForgetHostError();
    ResolvedPath resolved;
    if (int error = ResolveForCreate(Context(), name, resolved)) {
        if (error == DosInvalidDrive) error = DosPathNotFound;
        NoteFileFailure(FileAction::Save, name, {}, error);
        // What could not be saved still goes to the recovery file.
        file.Attach(KeepingForRecovery(nullptr, error, recovery_, std::string(name)), true);
        return error;
    }
    KeepRule keep;
    if (stamp) {
        stamp->Kept = FileStamp::Backup::None;
        keep.Stamp = stamp;
        ResolvedPath backup;
        // Beside the file, whose directory was just found.
        if (ResolveForCreate(Context(), BackupName(name), backup) == 0) keep.BackupPath = backup.HostPath;
    }
    if (int error = CreateSafeSaveStream(resolved.HostPath, trusted, stream, stamp ? &keep : nullptr)) {
        if (keep.BackupFailed) {
            const std::string backupName = BackupName(name);
            NoteFailureExplanation(error, FileFailureText(FileAction::Save, backupName, keep.BackupPath, error) + "; " +
                                              std::string(name.substr(LastComponentStart(name))) +
                                              " was left as it was");
        } else {
            NoteFileFailure(FileAction::Save, name, resolved.HostPath, error);
        }
        file.Attach(KeepingForRecovery(nullptr, error, recovery_, resolved.HostPath), true);
        return error;
    }
    ForgetListings();
    stream = NotingFailures(std::move(stream), FileAction::Save, std::string(name));
    file.Attach(KeepingForRecovery(std::move(stream), 0, recovery_, resolved.HostPath), true);
    return 0;
}

int LinuxDos::Create(std::string_view name, TextFile& file) { return CreateFile(name, false, file, nullptr); }

int LinuxDos::CreateTrusted(std::string_view name, TextFile& file) { return CreateFile(name, true, file, nullptr); }

int LinuxDos::CreateStamped(std::string_view name, bool trusted, TextFile& file, FileStamp& stamp) {
    return CreateFile(name, trusted, file, &stamp);
}

std::vector<std::string> LinuxDos::Environment() { return config_.Environment; }

int LinuxDos::Execute(std::string_view path, std::string_view tail) {
    std::string program;
    if (!path.empty() && path.front() == '/') {
        program = std::string(path);
    } else if (HostPathOf(path, program) != 0) {
        return DosFileNotFound;
    }
    const DosDrive& drive = drives_[currentDrive_];
    const std::string directory = drive.Mapped ? JoinHostPath(drive.Root, drive.Current) : config_.StartDirectory;
    const int result = StartProgram(program, tail, directory, Environment());
    // The child may have changed any directory.
    ForgetListings();
    return result;
}

int LinuxDos::FindWritableOnTheWay(std::string_view path, std::string& writable) {
    writable.clear();
    std::string host;
    if (const int error = HostPathOf(path, host)) return error;
    return WritableOnHostPath(user_, host, writable);
}

void LinuxDos::ForgetListings() {
    listings_.Forget();
    walk_.Forget();
    ahead_.Cancel();
}

int LinuxDos::HostPathOf(std::string_view dosPath, std::string& hostPath) {
    ResolvedPath resolved;
    if (int error = ResolveExisting(Context(), dosPath, resolved)) return error;
    hostPath = resolved.HostPath;
    return 0;
}

int LinuxDos::HostPathForCreate(std::string_view dosPath, std::string& hostPath) {
    ResolvedPath resolved;
    if (int error = ResolveForCreate(Context(), dosPath, resolved)) return error;
    hostPath = resolved.HostPath;
    return 0;
}

}  // namespace velmoria
