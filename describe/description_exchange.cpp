#include "description_exchange.hpp"

#include <algorithm>
#include <map>

#include "descript_ion_format.hpp"
#include "file_list.hpp"
#include "file_scan.hpp"
#include "info_file.hpp"
#include "info_file_format.hpp"
#include "machine/cp437.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

constexpr std::string_view Directory = "C:\\";
constexpr std::size_t DescriptionLimit = 60;

bool IsDescribed(std::string_view description) { return description != NoDescription && !description.empty(); }

// Host text for a terminal line: control codes could move its cursor.
std::string Shown(std::string_view utf8) {
    std::string shown(utf8);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

std::string ShownCp437(std::string_view cp437) { return Shown(Cp437ToUtf8Text(cp437)); }

struct Listed {
    FileEntry* Entry;
    std::string HostName;
};

// The directory as describe lists it, with INFO.DIR's descriptions.
struct Listing {
    FileList Files;
    std::vector<Listed> Entries;
    BoundedString<60> DiskName{BlankDiskName};
    TextForm Form;
    FileStamp Stamp;
};

bool ReadListing(DosServices& dos, DescriptionHost& host, Listing& listing) {
    SearchRecord record;
    record.Use = SearchUse::NamesAndKinds;
    int code = dos.FindFirst(std::string(Directory) + "*.*", ScanAttribute, record);
    if (code == DosFileNotFound || code == DosPathNotFound) return false;
    while (code == 0) {
        AppendFileEntry(listing.Files, record.Name);
        code = dos.FindNext(record);
    }
    for (FileEntry* entry = listing.Files.Head(); entry; entry = entry->Next.get()) {
        listing.Entries.push_back({entry, host.HostName(entry->Name.view())});
    }
    TextFile file;
    DistrustReason unused;
    if (dos.OpenReadStamped(std::string(Directory) + InfoFileName, false, file, unused, listing.Stamp) == 0) {
        listing.DiskName = ParseInfoFile(file, listing.Files, listing.Form);
        file.Close();
    }
    return true;
}

// The DOS name, and the host name where it differs.
std::string Label(const Listed& listed) {
    const std::string dos = ShownCp437(listed.Entry->Name.view());
    if (listed.HostName.empty() || listed.HostName == dos) return dos;
    return dos + " (" + Shown(listed.HostName) + ")";
}

struct Counts {
    int Changed = 0, Kept = 0, Skipped = 0;
};

std::string Summary(const ExchangeRequest& request, const Counts& counts) {
    std::string line = request.DryRun ? "Would change " : "Changed ";
    line += std::to_string(counts.Changed) + (counts.Changed == 1 ? " file" : " files");
    if (counts.Kept) line += ", kept " + std::to_string(counts.Kept) + " description(s) of INFO.DIR";
    if (counts.Skipped) line += ", skipped " + std::to_string(counts.Skipped);
    return line + ".";
}

std::string Verb(const ExchangeRequest& request, std::string_view done) {
    return request.DryRun ? "would be " + std::string(done) : std::string(done);
}

// The descriptions the other home gives, by listed file.
using Incoming = std::map<FileEntry*, std::string>;

struct DescriptIonOnDisk {
    bool Present = false;
    FileStamp Stamp;
    DescriptIonFile File;
};

DescriptIonOnDisk ReadDescriptIon(DosServices& dos) {
    DescriptIonOnDisk read;
    TextFile file;
    DistrustReason unused;
    if (dos.OpenReadStamped(std::string(Directory) + DescriptIonName, false, file, unused, read.Stamp) == 0) {
        read.File = ParseDescriptIon(file.ReadAllBytes());
        file.Close();
        read.Present = true;
    }
    return read;
}

// The listed file an entry names, in any letter case.
std::map<std::string, Listed*> IndexFolded(Listing& listing) {
    std::map<std::string, Listed*> index;
    for (Listed& listed : listing.Entries) {
        if (!listed.HostName.empty()) index.emplace(FoldedName(listed.HostName), &listed);
    }
    return index;
}

Incoming IncomingFromDescriptIon(DosServices& dos, Listing& listing) {
    Incoming incoming;
    const DescriptIonOnDisk read = ReadDescriptIon(dos);
    const auto index = IndexFolded(listing);
    for (const DescriptIonLine& line : read.File.Lines) {
        if (!line.IsEntry) continue;
        const auto found = index.find(FoldedName(HostNameOfEntry(line, read.File.Encoding)));
        // The later of two lines for one file wins, as in INFO.DIR.
        if (found != index.end()) incoming[found->second->Entry] = DescriptionOfEntry(line, read.File.Encoding);
    }
    return incoming;
}

std::string AttributeProblem(AttributeResult result) {
    switch (result) {
        case AttributeResult::Unsupported: return "its file system keeps no user attributes";
        case AttributeResult::NotPermitted: return "you may not change its attributes";
        default: return "its attributes cannot be read or changed";
    }
}

// A comment as INFO.DIR holds it: one line of code page 437.
std::string DescriptionOfComment(std::string_view utf8) {
    DescriptIonLine line;
    line.Text = utf8;
    return DescriptionOfEntry(line, DescriptIonEncoding::Utf8);
}

Incoming IncomingFromAttributes(DescriptionHost& host, Listing& listing, const ExchangeReport& report, Counts& counts) {
    Incoming incoming;
    for (const Listed& listed : listing.Entries) {
        std::string comment;
        const AttributeResult result = host.ReadComment(listed.Entry->Name.view(), comment);
        if (result == AttributeResult::Done) {
            incoming[listed.Entry] = DescriptionOfComment(comment);
        } else if (result != AttributeResult::Absent) {
            report(Label(listed) + ": skipped, " + AttributeProblem(result));
            ++counts.Skipped;
        }
    }
    return incoming;
}

void SaveListing(DosServices& dos, Listing& listing, const ExchangeReport& report) {
    TextFile file;
    const int error = dos.CreateStamped(std::string(Directory) + InfoFileName, false, file, listing.Stamp);
    // A create that fails still takes the descriptions, to the recovery file.
    if (error && !file.IsOpen()) RunTimeError(error);
    WriteInfoFile(listing.DiskName, listing.Files, listing.Form, file);
    file.Close();
    if (error) RunTimeError(error);
    if (const std::string notice = KeptInfoFileNotice(listing.Stamp.Kept); !notice.empty()) report(notice);
}

int Import(const ExchangeRequest& request, DosServices& dos, DescriptionHost& host, Listing& listing,
           const ExchangeReport& report) {
    Counts counts;
    const Incoming incoming = request.Home == DescriptionHome::DescriptIon
                                  ? IncomingFromDescriptIon(dos, listing)
                                  : IncomingFromAttributes(host, listing, report, counts);
    for (const Listed& listed : listing.Entries) {
        const auto found = incoming.find(listed.Entry);
        if (found == incoming.end() || found->second.empty()) continue;
        auto& description = listed.Entry->Description;
        std::string text = found->second;
        const bool cut = text.size() > DescriptionLimit;
        if (cut) text.resize(DescriptionLimit);
        if (description.view() == text) continue;
        if (IsDescribed(description.view()) && !request.Replace) {
            ++counts.Kept;
            continue;
        }
        description = text;
        ++counts.Changed;
        report(Label(listed) + ": " + ShownCp437(text) + (cut ? "  [cut to 60 characters]" : ""));
    }
    if (counts.Changed && !request.DryRun) SaveListing(dos, listing, report);
    report(Summary(request, counts));
    return 0;
}

// The lines of descript.ion that name a listed file, by that file.
std::map<FileEntry*, std::vector<std::size_t>> LinesOfFiles(const DescriptIonFile& file, Listing& listing) {
    std::map<FileEntry*, std::vector<std::size_t>> lines;
    const auto index = IndexFolded(listing);
    for (std::size_t i = 0; i < file.Lines.size(); ++i) {
        if (!file.Lines[i].IsEntry) continue;
        const auto found = index.find(FoldedName(HostNameOfEntry(file.Lines[i], file.Encoding)));
        if (found != index.end()) lines[found->second->Entry].push_back(i);
    }
    return lines;
}

void SaveDescriptIon(DosServices& dos, DescriptionHost& host, DescriptIonOnDisk& read, const ExchangeReport& report) {
    if (!read.Present) {
        host.CreateDescriptIon();
        // Stamped again: the empty file made a moment ago is the one replaced.
        TextFile created;
        DistrustReason unused;
        if (dos.OpenReadStamped(std::string(Directory) + DescriptIonName, false, created, unused, read.Stamp) == 0) {
            created.Close();
        }
    }
    TextFile file;
    const int error = dos.CreateStamped(std::string(Directory) + DescriptIonName, false, file, read.Stamp);
    if (error && !file.IsOpen()) RunTimeError(error);
    file.Write(WriteDescriptIon(read.File));
    file.Close();
    if (error) RunTimeError(error);
    switch (read.Stamp.Kept) {
        case FileStamp::Backup::Changed: report("descript.ion changed since read: kept as DESCRIPT.BAK"); break;
        case FileStamp::Backup::PassedOver: report("descript.ion could not be read: kept as DESCRIPT.BAK"); break;
        case FileStamp::Backup::None: break;
    }
}

int ExportDescriptIon(const ExchangeRequest& request, DosServices& dos, DescriptionHost& host, Listing& listing,
                      const ExchangeReport& report) {
    Counts counts;
    DescriptIonOnDisk read = ReadDescriptIon(dos);
    DescriptIonFile& file = read.File;
    const auto lines = LinesOfFiles(file, listing);
    std::vector<std::size_t> removed;
    for (const Listed& listed : listing.Entries) {
        const std::string_view description = listed.Entry->Description.view();
        // A file never described leaves what the other tools wrote alone.
        if (description == NoDescription || listed.HostName.empty()) continue;
        const auto found = lines.find(listed.Entry);
        if (description.empty()) {
            if (found == lines.end()) continue;
            removed.insert(removed.end(), found->second.begin(), found->second.end());
            report(Label(listed) + ": " + Verb(request, "removed"));
            ++counts.Changed;
            continue;
        }
        if (found != lines.end()) {
            DescriptIonLine& line = file.Lines[found->second.back()];
            // A longer description that INFO.DIR holds cut is still the same.
            std::string now = DescriptionOfEntry(line, file.Encoding);
            if (now.size() > DescriptionLimit) now.resize(DescriptionLimit);
            if (now == description) continue;
        }
        std::string text;
        std::string name;
        if (!EncodeForDescriptIon(description, file.Encoding, text) ||
            !EncodeNameForDescriptIon(listed.HostName, file.Encoding, name)) {
            report(Label(listed) + ": skipped, descript.ion's code page cannot hold it");
            ++counts.Skipped;
            continue;
        }
        DescriptIonLine line;
        if (found != lines.end()) line = file.Lines[found->second.back()];
        line.Name = name;
        line.Text = text;
        if (!RebuildEntry(line)) {
            report(Label(listed) + ": skipped, its name cannot be written in descript.ion");
            ++counts.Skipped;
            continue;
        }
        if (found != lines.end()) {
            file.Lines[found->second.back()] = line;
        } else {
            line.LineEnd = file.LineEnd;
            if (!file.Lines.empty() && file.Lines.back().LineEnd.empty()) file.Lines.back().LineEnd = file.LineEnd;
            file.Lines.push_back(line);
        }
        report(Label(listed) + ": " + ShownCp437(description));
        ++counts.Changed;
    }
    std::sort(removed.begin(), removed.end());
    for (auto at = removed.rbegin(); at != removed.rend(); ++at) {
        file.Lines.erase(file.Lines.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    if (counts.Changed && !request.DryRun) SaveDescriptIon(dos, host, read, report);
    report(Summary(request, counts));
    return 0;
}

int ExportAttributes(const ExchangeRequest& request, DescriptionHost& host, Listing& listing,
                     const ExchangeReport& report) {
    Counts counts;
    for (const Listed& listed : listing.Entries) {
        const std::string_view description = listed.Entry->Description.view();
        if (description == NoDescription || listed.HostName.empty()) continue;
        const std::string_view dosName = listed.Entry->Name.view();
        std::string comment;
        AttributeResult result = host.ReadComment(dosName, comment);
        if (result == AttributeResult::Absent) {
            comment.clear();
        } else if (result != AttributeResult::Done) {
            report(Label(listed) + ": skipped, " + AttributeProblem(result));
            ++counts.Skipped;
            continue;
        }
        // Set only where it changes: a set touches the file's ctime.
        std::string now = DescriptionOfComment(comment);
        if (now.size() > DescriptionLimit) now.resize(DescriptionLimit);
        const bool remove = description.empty();
        if (remove ? result == AttributeResult::Absent : result == AttributeResult::Done && now == description) {
            continue;
        }
        if (!request.DryRun) {
            result = remove ? host.RemoveComment(dosName) : host.WriteComment(dosName, Cp437ToUtf8(description));
            if (result != AttributeResult::Done && !(remove && result == AttributeResult::Absent)) {
                report(Label(listed) + ": skipped, " + AttributeProblem(result));
                ++counts.Skipped;
                continue;
            }
        }
        report(Label(listed) + ": " + (remove ? Verb(request, "removed") : ShownCp437(description)));
        ++counts.Changed;
    }
    report(Summary(request, counts));
    return 0;
}

}  // namespace

bool IsExchangeCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--export" || argument == "--import" || argument == "--replace" || argument == "--dry-run") {
            return true;
        }
    }
    return false;
}

bool ParseExchangeRequest(const std::vector<std::string>& arguments, ExchangeRequest& request, std::string& error) {
    request = ExchangeRequest{};
    bool direction = false;
    bool directory = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--export" || argument == "--import") {
            if (direction) return error = "one --export or --import at a time", false;
            if (i + 1 == arguments.size()) return error = argument + " needs descript.ion or xattr", false;
            const std::string& home = arguments[++i];
            if (home == "descript.ion") {
                request.Home = DescriptionHome::DescriptIon;
            } else if (home == "xattr") {
                request.Home = DescriptionHome::Attributes;
            } else {
                return error = argument + " takes descript.ion or xattr, not \"" + Shown(home) + "\"", false;
            }
            request.Export = argument == "--export";
            direction = true;
        } else if (argument == "--replace") {
            request.Replace = true;
        } else if (argument == "--dry-run") {
            request.DryRun = true;
        } else if (argument.starts_with("--") || directory) {
            return error = "unexpected \"" + Shown(argument) + "\"", false;
        } else {
            request.Directory = argument;
            directory = true;
        }
    }
    if (!direction) return error = "--export or --import is missing", false;
    if (request.Replace && request.Export) return error = "--replace is for --import", false;
    return true;
}

int RunDescriptionExchange(const ExchangeRequest& request, DosServices& dos, DescriptionHost& host,
                           const ExchangeReport& report) {
    Listing listing;
    if (!ReadListing(dos, host, listing)) return 1;
    if (!request.Export) return Import(request, dos, host, listing, report);
    if (request.Home == DescriptionHome::DescriptIon) return ExportDescriptIon(request, dos, host, listing, report);
    return ExportAttributes(request, host, listing, report);
}

}  // namespace velmoria
