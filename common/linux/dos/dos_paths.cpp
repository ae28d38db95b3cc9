#include "linux/dos/dos_paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "linux/dos/dos_short_names.hpp"
#include "machine/dos_error_codes.hpp"

namespace velmoria {

namespace {

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool HostEntryExists(const std::string& directory, const std::string& name, struct stat& st) {
    return fstatat(AT_FDCWD, (directory + "/" + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The host name that a DOS name stands for in directory, or empty; the
// directory's stamp when its listing was used. A directory that may be
// entered but not read is tried with the name as written, in upper and
// in lower case; two different files among those are twins, and the name
// reaches neither.
std::string FindHostName(ListingCache& listings, const std::string& directory, std::string_view name, int& error,
                         std::optional<DirectoryStamp>& holder) {
    error = 0;
    holder.reset();
    std::shared_ptr<const DirectoryListing> listing;
    DirectoryStamp stamp;
    if (int host = listings.Get(directory, listing, stamp)) {
        if (host == ENOENT || host == ENOTDIR) {
            error = DosPathNotFound;
            return {};
        }
        std::string found;
        struct stat foundStat {};
        for (const std::string& candidate :
             {DosNameToHost(name), DosNameToHost(UpperDos(name)), DosNameToHost(LowerAscii(name))}) {
            struct stat st {};
            if (candidate == found || !HostEntryExists(directory, candidate, st)) continue;
            if (found.empty()) {
                found = candidate;
                foundStat = st;
            } else if (st.st_dev != foundStat.st_dev || st.st_ino != foundStat.st_ino) {
                return {};
            }
        }
        return found;
    }
    holder = stamp;
    const long index = listing->FindComponent(name);
    return index < 0 ? std::string() : std::string(listing->At(static_cast<std::size_t>(index)));
}

bool IsDirectory(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks every name of parts but the last `keep` ones from the drive's root
// or current directory.
int WalkNames(PathContext context, const DosPathParts& parts, std::size_t keep, ResolvedPath& resolved) {
    const int drive = parts.Drive < 0 ? context.CurrentDrive : parts.Drive;
    if (drive < 0 || drive >= DriveLetters || !context.Drives[drive].Mapped) return DosInvalidDrive;
    const DosDrive& dosDrive = context.Drives[drive];
    resolved.Drive = drive;
    resolved.Names = parts.Absolute ? std::vector<std::string>() : dosDrive.Current;
    resolved.Holders.assign(resolved.Names.size(), std::nullopt);
    resolved.Exists = true;
    const std::size_t walk = parts.Names.size() - keep;
    for (std::size_t i = 0; i < walk; ++i) {
        const std::string& name = parts.Names[i];
        if (name == ".") continue;
        if (name == "..") {
            if (resolved.Names.empty()) return DosPathNotFound;
            resolved.Names.pop_back();
            resolved.Holders.pop_back();
            continue;
        }
        if (HasWildcard(name)) return DosPathNotFound;
        int error = 0;
        std::optional<DirectoryStamp> holder;
        std::string host =
            FindHostName(context.Listings, JoinHostPath(dosDrive.Root, resolved.Names), name, error, holder);
        if (host.empty()) return DosPathNotFound;
        resolved.Names.push_back(std::move(host));
        resolved.Holders.push_back(holder);
    }
    resolved.HostPath = JoinHostPath(dosDrive.Root, resolved.Names);
    return 0;
}

}  // namespace

bool SplitDosPath(std::string_view path, DosPathParts& parts) {
    parts = DosPathParts{};
    if (path.size() > MaxDosPathLength) return false;
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = UpperAscii(path.substr(0, 1))[0];
        parts.Drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' : DriveLetters;
        path.remove_prefix(2);
    }
    parts.Absolute = !path.empty() && (path.front() == '\\' || path.front() == '/');
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.Names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

int ResolveNames(PathContext context, const DosPathParts& parts, ResolvedPath& resolved) {
    return WalkNames(context, parts, 0, resolved);
}

int ResolveDirectory(PathContext context, const DosPathParts& parts, ResolvedPath& resolved) {
    if (int error = WalkNames(context, parts, 0, resolved)) return error;
    return IsDirectory(resolved.HostPath) ? 0 : DosPathNotFound;
}

int ResolveExisting(PathContext context, std::string_view path, ResolvedPath& resolved) {
    DosPathParts parts;
    if (!SplitDosPath(path, parts)) return DosPathNotFound;
    if (parts.Names.empty()) return ResolveDirectory(context, parts, resolved);
    const std::string& last = parts.Names.back();
    const bool lastIsDots = last == "." || last == "..";
    if (int error = WalkNames(context, parts, lastIsDots ? 0 : 1, resolved)) return error;
    if (lastIsDots) return 0;
    if (!IsDirectory(resolved.HostPath)) return DosPathNotFound;
    if (HasWildcard(last)) return DosFileNotFound;
    int error = 0;
    std::optional<DirectoryStamp> holder;
    std::string host = FindHostName(context.Listings, resolved.HostPath, last, error, holder);
    if (error) return error;
    if (host.empty()) return DosFileNotFound;
    resolved.Names.push_back(std::move(host));
    resolved.Holders.push_back(holder);
    resolved.HostPath = JoinHostPath(context.Drives[resolved.Drive].Root, resolved.Names);
    return 0;
}

int ResolveForCreate(PathContext context, std::string_view path, ResolvedPath& resolved) {
    DosPathParts parts;
    if (!SplitDosPath(path, parts)) return DosPathNotFound;
    if (parts.Names.empty() || (!path.empty() && (path.back() == '\\' || path.back() == '/'))) return DosPathNotFound;
    const std::string& last = parts.Names.back();
    if (last == "." || last == "..") return DosAccessDenied;
    if (HasWildcard(last)) return DosPathNotFound;
    if (int error = WalkNames(context, parts, 1, resolved)) return error;
    if (!IsDirectory(resolved.HostPath)) return DosPathNotFound;
    int error = 0;
    std::optional<DirectoryStamp> holder;
    std::string host = FindHostName(context.Listings, resolved.HostPath, last, error, holder);
    if (error) return error;
    resolved.Exists = !host.empty();
    if (!resolved.Exists) {
        host = DosNameToHost(UpperDos(last));
        // A name that reaches no file although its upper-case host name is
        // there is contested: creating it would write to that other file.
        struct stat st {};
        if (HostEntryExists(resolved.HostPath, host, st)) return DosAccessDenied;
    }
    resolved.Names.push_back(std::move(host));
    resolved.Holders.push_back(holder);
    resolved.HostPath = JoinHostPath(context.Drives[resolved.Drive].Root, resolved.Names);
    return 0;
}

std::string DosFormOfCurrent(const DosDrive& drive, ListingCache& listings) {
    std::string path;
    std::vector<std::string> parent;
    for (const std::string& name : drive.Current) {
        std::shared_ptr<const DirectoryListing> listing;
        DirectoryStamp stamp;
        std::string dosName;
        if (listings.Get(JoinHostPath(drive.Root, parent), listing, stamp) == 0) dosName = listing->DosNameOf(name);
        if (dosName.empty()) {
            bool exact = false;
            dosName = UpperDos(HostNameToDos(name, exact));
        }
        if (!path.empty()) path += '\\';
        path += dosName;
        parent.push_back(name);
    }
    return path;
}

}  // namespace velmoria
