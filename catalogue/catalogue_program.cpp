#include "catalogue_program.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogue_keeper.hpp"
#include "catalogue_reader.hpp"
#include "catalogue_search.hpp"
#include "host_tree_walk.hpp"
#include "linux/dos/dos_drives.hpp"
#include "machine/cp437.hpp"
#include "machine/program_about.hpp"

namespace velmoria {

namespace {

std::string Shown(std::string_view bytes, bool backslash) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\\') {
            shown += backslash ? "\\\\" : "\\";
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = c >= 0x80 ? DecodeUtf8(bytes, i, code) : 0;
        if (length > 0 && !(code >= 0x80 && code < 0xA0)) {
            shown.append(bytes.data() + i, length);
            i += length;
            continue;
        }
        shown += "\\x";
        shown += Hex[c >> 4];
        shown += Hex[c & 15];
        ++i;
    }
    return shown;
}

// DOS paths: their backslashes are their own.
std::string ShownDos(std::string_view path) { return Shown(path, false); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void Put(std::FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

std::string KeepDirectory(const CatalogueOptions& options, const CatalogueStreams& streams) {
    const std::string& given = options.Directory.empty() ? streams.Keep : options.Directory;
    return given.empty() ? std::string() : NormalHostPath(given, streams.Start);
}

// The catalogues of a directory, oldest first: every *.json not hidden.
bool KeptFiles(const std::string& directory, std::vector<std::string>& files, std::string& problem) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        problem = directory + ": " + std::strerror(errno);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.empty() || name[0] == '.' || name.size() <= 5 || name.substr(name.size() - 5) != ".json") continue;
        files.push_back(directory + "/" + std::string(name));
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return true;
}

// "-" for no time at all: exports that leave the times out.
std::string LocalTime(int64_t seconds, bool withSeconds) {
    if (seconds == 0) return "-";
    const time_t t = static_cast<time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "?";
    char text[32];
    std::strftime(text, sizeof text, withSeconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M", &local);
    return text;
}

// The date a catalogue was made, as listed.
std::string MadeOn(const CatalogueMeta& meta) {
    if (meta.Date.size() >= 16) {
        std::string shown = meta.Date.substr(0, 16);
        shown[10] = ' ';
        return shown;
    }
    return LocalTime(meta.Timestamp, false);
}

std::string Faulted(const std::string& file, const CatalogueFault& fault) {
    return file + ": byte " + std::to_string(fault.Byte) + ": " + fault.Reason + "; skipped";
}

// The paths of the entry being read, host and DOS, kept as a stack.
class PathTrail {
public:
    void Enter(const CatalogueMeta& meta, const CatalogueEntry& entry) {
        if (depth_ == 0) {
            host_ = entry.Name;
            dos_ = meta.Drive.empty() ? std::string() : meta.Drive + ":";
            dosKnown_ = 0;
        } else {
            hostMarks_.push_back(host_.size());
            dosMarks_.push_back(dos_.size());
            Append(entry);
            if (entry.DosName.empty() && dosKnown_ == 0) dosKnown_ = depth_;
        }
        ++depth_;
    }
    void Leave() {
        if (depth_ == 0) return;
        --depth_;
        if (dosKnown_ == depth_) dosKnown_ = 0;
        if (depth_ == 0) return;
        host_.resize(hostMarks_.back());
        dos_.resize(dosMarks_.back());
        hostMarks_.pop_back();
        dosMarks_.pop_back();
    }
    // The paths of an entry in the directory last entered (or of that
    // directory itself, with entry null).
    std::string Host(const CatalogueEntry* entry) const {
        if (!entry) return host_;
        std::string path = host_;
        if (path.empty() || path.back() != '/') path += '/';
        return path + entry->Name;
    }
    std::string Dos(const CatalogueEntry* entry) const {
        if (dosKnown_ != 0 || (entry && entry->DosName.empty())) return "-";
        std::string path = dos_;
        if (entry) path += "\\" + entry->DosName;
        return path.empty() ? "\\" : path;
    }
    int Depth() const { return depth_; }

private:
    void Append(const CatalogueEntry& entry) {
        if (host_.empty() || host_.back() != '/') host_ += '/';
        host_ += entry.Name;
        dos_ += "\\" + entry.DosName;
    }

    std::string host_, dos_;
    std::vector<std::size_t> hostMarks_, dosMarks_;
    int depth_ = 0;
    int dosKnown_ = 0;  // the depth from which DOS names are missing; 0 when none is
};

// ---- list

struct Tally final : CatalogueVisitor {
    CatalogueMeta Header;
    std::string Root;
    int64_t Files = 0, Directories = 0, Bytes = 0;
    void Meta(const CatalogueMeta& meta) override { Header = meta; }
    void Enter(const CatalogueEntry& directory) override {
        if (Root.empty() && Directories == 0) Root = directory.Name;
        ++Directories;
    }
    void Leave() override {}
    void File(const CatalogueEntry& file) override {
        ++Files;
        Bytes += static_cast<int64_t>(file.Size);
    }
};

int List(const std::vector<std::string>& files, const CatalogueStreams& streams) {
    int code = 0;
    for (const std::string& file : files) {
        Fd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        CatalogueFault fault;
        if (fd.Get() < 0) {
            Put(streams.Err, "catalogue: " + file + ": " + std::strerror(errno) + "\n");
            code = 2;
            continue;
        }
        CatalogueMeta meta;
        if (!ReadCatalogueMeta(fd.Get(), meta, fault)) {
            Put(streams.Err, "catalogue: " + Faulted(file, fault) + "\n");
            code = 2;
            continue;
        }
        Tally tally;
        if (meta.Files < 0 || meta.Root.empty()) {
            // A foreign catalogue says nothing of its totals: counted.
            lseek(fd.Get(), 0, SEEK_SET);
            if (!ReadCatalogueFile(fd.Get(), tally, fault)) {
                Put(streams.Err, "catalogue: " + Faulted(file, fault) + "\n");
                code = 2;
                continue;
            }
            meta.Files = tally.Files;
            meta.Directories = tally.Directories;
            meta.Bytes = tally.Bytes;
            if (meta.Root.empty()) meta.Root = tally.Root;
        }
        Put(streams.Out, MadeOn(meta) + "\t" + ShownName(meta.Label) + "\t" + ShownName(meta.Title) + "\t" +
                             ShownName(meta.Root) + "\t" + std::to_string(meta.Files) + "\t" +
                             std::to_string(meta.Directories) + "\t" + std::to_string(meta.Bytes) + "\n");
    }
    return code;
}

// ---- find

struct Query {
    NameMatcher Names;
    bool AnyPattern = false;
    std::string Description;
};

// Hits of one catalogue go out in the order of the catalogues: the first
// catalogue still being searched writes straight out, the others hold what
// they found until their turn (and wait for it when they hold much).
class Turns {
public:
    explicit Turns(std::FILE* out) : out_(out) {}
    void Wait(std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return turn_ == index; });
    }
    bool IsTurn(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return turn_ == index;
    }
    void Done(std::size_t index) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (turn_ == index) ++turn_;
        changed_.notify_all();
    }
    std::FILE* Out() const { return out_; }

private:
    std::FILE* out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t turn_ = 0;
};

constexpr std::size_t HeldHits = 4 * 1024 * 1024;

struct Finder final : CatalogueVisitor {
    const Query& Asked;
    Turns& Order;
    std::size_t Index;
    bool Direct = false;
    std::string Held;
    uint64_t Hits = 0;
    CatalogueMeta Header;
    PathTrail Trail;
    std::string made_;

    Finder(const Query& query, Turns& turns, std::size_t index) : Asked(query), Order(turns), Index(index) {}

    void Meta(const CatalogueMeta& meta) override {
        Header = meta;
        made_ = MadeOn(meta);
    }
    void Enter(const CatalogueEntry& directory) override {
        const bool root = Trail.Depth() == 0;
        Trail.Enter(Header, directory);
        if (!root) Look(directory, nullptr);
    }
    void Leave() override { Trail.Leave(); }
    void File(const CatalogueEntry& file) override { Look(file, &file); }

    bool Hit(const CatalogueEntry& entry) const {
        if (!Asked.Description.empty() && !ContainsFolded(entry.Description, Asked.Description)) return false;
        if (!Asked.AnyPattern) return true;
        return Asked.Names.Matches(entry.Name) || (!entry.DosName.empty() && Asked.Names.Matches(entry.DosName));
    }

    // entry is the directory just entered when file is null.
    void Look(const CatalogueEntry& entry, const CatalogueEntry* file) {
        if (!Hit(entry)) return;
        ++Hits;
        std::string& line = Held;
        line += made_;
        line += '\t';
        line += ShownName(Header.Label);
        line += '\t';
        line += ShownDos(Trail.Dos(file));
        line += '\t';
        line += ShownName(Trail.Host(file));
        line += '\t';
        line += file ? std::to_string(entry.Size) : "<DIR>";
        line += '\t';
        line += LocalTime(entry.Modified, false);
        line += '\t';
        line += ShownName(entry.Description);
        line += '\n';
        if (Held.size() < 64 * 1024) return;
        if (!Direct && Held.size() >= HeldHits) {
            Order.Wait(Index);
            Direct = true;
        }
        if (Direct || Order.IsTurn(Index)) {
            Direct = true;
            Put(Order.Out(), Held);
            Held.clear();
        }
    }
};

int Find(const CatalogueOptions& options, const std::vector<std::string>& files, const CatalogueStreams& streams) {
    Query query;
    std::string problem;
    if (!query.Names.Set(options.Patterns, options.Regex, problem)) {
        Put(streams.Err, "catalogue: " + problem + "\n");
        return 2;
    }
    query.AnyPattern = !options.Patterns.empty();
    query.Description = options.Description;
    Turns turns(streams.Out);
    std::atomic<std::size_t> next{0};
    std::atomic<uint64_t> hits{0};
    std::atomic<bool> faults{false};
    std::mutex errors;
    auto work = [&] {
        for (std::size_t index = next++; index < files.size(); index = next++) {
            Finder finder(query, turns, index);
            CatalogueFault fault;
            std::string message;
            Fd fd(open(files[index].c_str(), O_RDONLY | O_CLOEXEC));
            if (fd.Get() < 0) {
                message = files[index] + ": " + std::strerror(errno);
            } else if (!ReadCatalogueFile(fd.Get(), finder, fault)) {
                message = Faulted(files[index], fault);
            }
            turns.Wait(index);
            Put(streams.Out, finder.Held);
            if (!message.empty()) {
                std::fflush(streams.Out);
                std::lock_guard<std::mutex> lock(errors);
                Put(streams.Err, "catalogue: " + message + "\n");
                faults = true;
            }
            hits += finder.Hits;
            turns.Done(index);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min<std::size_t>(files.size(), std::min(cores, 16u));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < count; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (hits > 0) return 0;
    return faults ? 2 : 1;
}

// ---- export

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

struct CsvExport final : CatalogueVisitor {
    std::FILE* Out;
    CatalogueMeta Header;
    PathTrail Trail;
    std::string Made;
    explicit CsvExport(std::FILE* out) : Out(out) {
        Put(Out, "catalogue,label,dos_path,host_path,type,size,disk_size,modified,description\r\n");
    }
    void Meta(const CatalogueMeta& meta) override {
        Header = meta;
        Made = MadeOn(meta);
    }
    void Enter(const CatalogueEntry& directory) override {
        Trail.Enter(Header, directory);
        Row(directory, nullptr);
    }
    void Leave() override { Trail.Leave(); }
    void File(const CatalogueEntry& file) override { Row(file, &file); }
    void Row(const CatalogueEntry& entry, const CatalogueEntry* file) {
        const char* type = !file ? "directory" : entry.NotRegular ? "other" : "file";
        Put(Out, CsvField(Made) + "," + CsvField(Header.Label) + "," + CsvField(Trail.Dos(file)) + "," +
                     CsvField(Trail.Host(file)) + "," + type + "," + std::to_string(entry.Size) + "," +
                     std::to_string(entry.DiskSize) + "," + LocalTime(entry.Modified, true) + "," +
                     CsvField(entry.Description) + "\r\n");
    }
};

std::string Html(std::string_view text, bool dosPath = false) {
    std::string shown = dosPath ? ShownDos(text) : ShownName(text);
    std::string out;
    for (char c : shown) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

struct HtmlExport final : CatalogueVisitor {
    std::FILE* Out;
    CatalogueMeta Header;
    PathTrail Trail;
    bool TableOpen = false;
    bool Headed = false;  // the directory's files so far stand under its heading
    explicit HtmlExport(std::FILE* out) : Out(out) {}

    void Meta(const CatalogueMeta& meta) override {
        Header = meta;
        std::string title = meta.Title.empty() ? "Catalogue" : meta.Title;
        if (!meta.Label.empty()) title += " (" + meta.Label + ")";
        Put(Out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title) +
                     "</title>\n<style>\nbody{font-family:sans-serif;margin:1em}\n"
                     "table{border-collapse:collapse;margin-bottom:1em}\n"
                     "th,td{border:1px solid #999;padding:0.1em 0.4em;text-align:left}\n"
                     "td.size{text-align:right}\nh2{font-size:1.1em;margin:1em 0 0.3em;break-after:avoid}\n"
                     "tr{break-inside:avoid}\n</style>\n</head>\n<body>\n<h1>" +
                     Html(title) + "</h1>\n<p>Made " + Html(MadeOn(meta)) +
                     (meta.Drive.empty() ? "" : ", drive " + Html(meta.Drive) + ":") +
                     (meta.FreeBytes >= 0 ? ", " + std::to_string(meta.FreeBytes) + " bytes free" : "") + ".</p>\n");
    }
    void CloseTable() {
        if (TableOpen) Put(Out, "</tbody>\n</table>\n");
        TableOpen = false;
    }
    void Heading() {
        CloseTable();
        const std::string dos = Trail.Dos(nullptr);
        Put(Out, "<h2>" + Html(Trail.Host(nullptr)) + (dos == "-" ? "" : " <small>" + Html(dos, true) + "</small>") +
                     "</h2>\n");
        Headed = true;
    }
    void Enter(const CatalogueEntry& directory) override {
        Trail.Enter(Header, directory);
        Heading();
    }
    void Leave() override {
        CloseTable();
        Trail.Leave();
        Headed = false;
    }
    void File(const CatalogueEntry& file) override {
        if (!Headed) Heading();
        if (!TableOpen) {
            Put(Out,
                "<table>\n<thead><tr><th>DOS name</th><th>Name</th><th>Size</th><th>Date</th>"
                "<th>Description</th></tr></thead>\n<tbody>\n");
            TableOpen = true;
        }
        Put(Out, "<tr><td>" + Html(file.DosName, true) + "</td><td>" + Html(file.Name) + "</td><td class=\"size\">" +
                     std::to_string(file.Size) + "</td><td>" + LocalTime(file.Modified, false) + "</td><td>" +
                     Html(file.Description) + "</td></tr>\n");
    }
    void Finish() {
        CloseTable();
        Put(Out, "</body>\n</html>\n");
    }
};

int Export(const CatalogueOptions& options, const std::string& directory, const CatalogueStreams& streams) {
    std::string file = options.Catalogue;
    if (file.empty() || (file.find('/') == std::string::npos && access(file.c_str(), F_OK) != 0)) {
        std::vector<std::string> files;
        std::string problem;
        if (directory.empty()) {
            Put(streams.Err, "catalogue: no directory of catalogues: set INVENTORY_KEEP or give --dir\n");
            return 2;
        }
        if (!KeptFiles(directory, files, problem)) {
            Put(streams.Err, "catalogue: " + problem + "\n");
            return 2;
        }
        if (file.empty()) {
            if (files.empty()) {
                Put(streams.Err, "catalogue: " + directory + " holds no catalogue\n");
                return 2;
            }
            file = files.back();
        } else {
            file = directory + "/" + file;
        }
    }
    Fd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        Put(streams.Err, "catalogue: " + file + ": " + std::strerror(errno) + "\n");
        return 2;
    }
    CatalogueFault fault;
    bool whole;
    if (options.Html) {
        HtmlExport page(streams.Out);
        whole = ReadCatalogueFile(fd.Get(), page, fault);
        page.Finish();
    } else {
        CsvExport table(streams.Out);
        whole = ReadCatalogueFile(fd.Get(), table, fault);
    }
    if (whole) return 0;
    Put(streams.Err, "catalogue: " + Faulted(file, fault) + "\n");
    return 2;
}

// ---- add

int Add(const CatalogueOptions& options, const std::string& directory, const CatalogueStreams& streams) {
    if (directory.empty()) {
        Put(streams.Err, "catalogue: no directory to keep catalogues in: set INVENTORY_KEEP or give --dir\n");
        return 2;
    }
    // A first catalogue made from cron finds no directory yet.
    if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
        Put(streams.Err, "catalogue: " + directory + ": " + std::strerror(errno) + "\n");
        return 2;
    }
    char resolved[PATH_MAX];
    const std::string given = NormalHostPath(options.Path, streams.Start);
    if (!realpath(given.c_str(), resolved)) {
        Put(streams.Err, "catalogue: " + options.Path + ": " + std::strerror(errno) + "\n");
        return 2;
    }
    DriveTable drives = ParseDrives(streams.Drives, streams.Start);
    ResolveDriveRoots(drives);
    struct statvfs fs {};
    const int64_t freeBytes =
        statvfs(resolved, &fs) == 0 ? static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize) : -1;
    const time_t now = time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DosDateTime when;
    when.Date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
    when.Time = {local.tm_hour, local.tm_min, local.tm_sec, 0};
    CatalogueWriter writer;
    std::string problem;
    if (!writer.Open(directory, HeaderFor("inventory", resolved, drives, options.Title, options.Label, freeBytes, when),
                     problem)) {
        Put(streams.Err, "catalogue: " + problem + "\n");
        return 2;
    }
    const std::atomic<bool> never{false};
    std::string path;
    if (!WalkHostTree(resolved, writer, never, problem) || !writer.Finish(path, problem)) {
        Put(streams.Err, "catalogue: " + problem + "\n");
        return 2;
    }
    Put(streams.Out, path + "\n");
    return 0;
}

}  // namespace

std::string ShownName(std::string_view bytes) { return Shown(bytes, true); }

int RunCatalogue(const CatalogueOptions& options, const CatalogueStreams& streams) {
    using Action = CatalogueOptions::Action;
    switch (options.What) {
        case Action::Help: Put(streams.Out, CatalogueHelp()); return 0;
        case Action::Version: Put(streams.Out, VersionText("catalogue") + "\n"); return 0;
        case Action::Usage: Put(streams.Err, "catalogue: " + options.Problem + "\n" + CatalogueHelp()); return 2;
        default: break;
    }
    const std::string directory = KeepDirectory(options, streams);
    if (options.What == Action::Add) return Add(options, directory, streams);
    if (options.What == Action::Export) return Export(options, directory, streams);
    if (directory.empty()) {
        Put(streams.Err, "catalogue: no directory of catalogues: set INVENTORY_KEEP or give --dir\n");
        return 2;
    }
    std::vector<std::string> files;
    std::string problem;
    if (!KeptFiles(directory, files, problem)) {
        Put(streams.Err, "catalogue: " + problem + "\n");
        return 2;
    }
    if (options.What == Action::List) return List(files, streams);
    return Find(options, files, streams);
}

}  // namespace velmoria
