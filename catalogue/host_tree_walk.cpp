#include "host_tree_walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "info_file_format.hpp"
#include "linux/dos/dos_listing.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

// INFO.DIR files are a few kilobytes; a larger one is not read whole.
constexpr off_t LargestInfoFile = 4 * 1024 * 1024;

// 0 or an errno.
int ReadListing(int dirFd, DirectoryListing& listing) {
    if (int error = listing.ReadHostNames(dirFd)) return error;
    listing.AssignDosNames();
    return 0;
}

// INFO.DIR as read, handed to its parser.
class HeldBytes final : public ByteStream {
public:
    explicit HeldBytes(std::string text) : text_(std::move(text)) {}
    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = std::min(size, text_.size() - at_);
        std::memcpy(buffer, text_.data() + at_, got);
        at_ += got;
        return 0;
    }
    int Write(const char*, std::size_t) override { return 5; }
    int Commit() override { return 0; }
    std::string Describe() const override { return InfoFileName; }

private:
    std::string text_;
    std::size_t at_ = 0;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

CatalogueFacts FactsOf(const struct stat& st) {
    CatalogueFacts facts;
    facts.Size = static_cast<uint64_t>(st.st_size);
    facts.DiskSize = static_cast<uint64_t>(st.st_blocks) * 512;
    facts.Inode = st.st_ino;
    facts.Modified = st.st_mtime;
    facts.Links = st.st_nlink;
    facts.NotRegular = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    return facts;
}

using Descriptions = std::unordered_map<std::string, std::string>;

// The descriptions INFO.DIR gives the entries of the listing, in UTF-8.
Descriptions ReadDescriptions(int dirFd, const DirectoryListing& listing) {
    Descriptions found;
    long info = -1;
    for (std::size_t i = 0; i < listing.Count(); ++i) {
        if (listing.DosNameAt(i).View() == InfoFileName) info = static_cast<long>(i);
    }
    if (info < 0) return found;
    Descriptor file(openat(dirFd, listing.NameOf(static_cast<std::size_t>(info)), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st {};
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > LargestInfoFile) {
        return found;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(file.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    FileList files;
    for (uint32_t index : listing.ByDosName()) AppendFileEntry(files, listing.DosNameAt(index).View());
    TextFile in(std::make_unique<HeldBytes>(std::move(text)), true);
    TextForm form;
    ParseInfoFile(in, files, form);
    for (const FileEntry* e = files.Head(); e; e = e->Next.get()) {
        if (e->Description.view() != NoDescription) found[e->Name.str()] = Cp437ToUtf8(e->Description.view());
    }
    return found;
}

struct Below {
    uint32_t Index;
    struct stat Stat;
};

struct Walker {
    CatalogueWriter& Writer;
    const std::atomic<bool>& Stop;
    dev_t Device = 0;
    std::string dosName;

    // Writes the files of the directory open at dirFd, read into listing,
    // and gives its subdirectories in the order they are to follow.
    void Files(int dirFd, const DirectoryListing& listing, const Descriptions& descriptions,
               std::vector<Below>& directories) {
        // DOS-name order, then the names that have no DOS name.
        std::vector<uint32_t> order(listing.ByDosName());
        for (std::size_t i = 0; i < listing.Count(); ++i) {
            if (listing.DosNameAt(i).Empty()) order.push_back(static_cast<uint32_t>(i));
        }
        for (uint32_t index : order) {
            struct stat st {};
            if (fstatat(dirFd, listing.NameOf(index), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                directories.push_back({index, st});
                continue;
            }
            Writer.File(Facts(listing, index, st, descriptions));
        }
    }

    // One subdirectory with everything in it; false when stopped.
    bool Subdirectory(int dirFd, const DirectoryListing& listing, const Below& below,
                      const Descriptions& descriptions) {
        CatalogueFacts facts = Facts(listing, below.Index, below.Stat, descriptions);
        if (below.Stat.st_dev != Device) {
            facts.OtherFileSystem = true;
            Writer.Enter(facts);
            Writer.Leave();
            return true;
        }
        Descriptor sub(
            openat(dirFd, listing.NameOf(below.Index), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        DirectoryListing inside;
        const bool readable = sub.Get() >= 0 && ReadListing(sub.Get(), inside) == 0;
        facts.ReadError = !readable;
        Writer.Enter(facts);
        const bool going = !readable || Contents(sub.Get(), inside);
        Writer.Leave();
        return going;
    }

    // The entries of the directory open at dirFd, read into listing;
    // false when stopped.
    bool Contents(int dirFd, const DirectoryListing& listing) {
        if (Stop.load(std::memory_order_relaxed)) return false;
        const Descriptions descriptions = ReadDescriptions(dirFd, listing);
        std::vector<Below> directories;
        Files(dirFd, listing, descriptions, directories);
        for (const Below& below : directories) {
            if (!Subdirectory(dirFd, listing, below, descriptions)) return false;
        }
        return true;
    }

    // The facts point into dosName, which holds until the next call.
    CatalogueFacts Facts(const DirectoryListing& listing, uint32_t index, const struct stat& st,
                         const Descriptions& descriptions) {
        CatalogueFacts facts = FactsOf(st);
        facts.Name = listing.At(index);
        // DOS names are code page 437; the file is UTF-8.
        dosName = Cp437ToUtf8(listing.DosNameAt(index).View());
        facts.DosName = dosName;
        if (!descriptions.empty()) {
            if (auto it = descriptions.find(std::string(listing.DosNameAt(index).View())); it != descriptions.end()) {
                facts.Description = it->second;
            }
        }
        return facts;
    }
};

// The root's subdirectories are walked side by side, each into a part of
// its own, and taken in in order: the walk is bound by the stats of every
// entry, which one thread makes one after another. A part written ahead
// waits on disk, and only so many are ahead, so memory and descriptors
// stay bounded.
constexpr std::size_t PartsAhead = 64;

bool SubdirectoriesSideBySide(Walker& main, int dirFd, const DirectoryListing& listing,
                              const Descriptions& descriptions, const std::vector<Below>& directories,
                              std::string& error) {
    struct Part {
        CatalogueWriter Writer;
        bool Done = false, Whole = false;
        std::string Error;
    };
    std::vector<Part> parts(directories.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, taken = 0;
    bool quit = false;
    auto work = [&] {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return quit || next >= parts.size() || next < taken + PartsAhead; });
                if (quit || next >= parts.size()) return;
                index = next++;
            }
            Part& part = parts[index];
            bool whole = part.Writer.OpenPart(main.Writer.Directory(), part.Error);
            if (whole) {
                Walker walker{part.Writer, main.Stop, main.Device, {}};
                whole =
                    walker.Subdirectory(dirFd, listing, directories[index], descriptions) && part.Writer.SettlePart();
            }
            std::lock_guard<std::mutex> lock(mutex);
            part.Done = true;
            part.Whole = whole;
            changed.notify_all();
        }
    };
    const unsigned threads =
        std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u), directories.size());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    bool whole = true;
    for (std::size_t index = 0; index < parts.size() && whole; ++index) {
        Part& part = parts[index];
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return part.Done; });
        }
        whole = part.Whole && main.Writer.Append(part.Writer);
        if (!whole) error = part.Error;
        std::lock_guard<std::mutex> lock(mutex);
        taken = index + 1;
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        changed.notify_all();
    }
    for (std::thread& t : workers) t.join();
    return whole;
}

}  // namespace

bool WalkHostTree(const std::string& root, CatalogueWriter& writer, const std::atomic<bool>& stop, std::string& error) {
    Descriptor dir(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (dir.Get() < 0 || fstat(dir.Get(), &st) != 0) {
        error = root + ": " + std::strerror(errno);
        return false;
    }
    CatalogueFacts facts = FactsOf(st);
    facts.Name = root;
    facts.Device = st.st_dev;
    DirectoryListing listing;
    const bool readable = ReadListing(dir.Get(), listing) == 0;
    facts.ReadError = !readable;
    writer.Enter(facts);
    error.clear();
    Walker walker{writer, stop, st.st_dev, {}};
    bool whole = true;
    if (readable) {
        const Descriptions descriptions = ReadDescriptions(dir.Get(), listing);
        std::vector<Below> directories;
        walker.Files(dir.Get(), listing, descriptions, directories);
        if (directories.size() > 1) {
            whole = SubdirectoriesSideBySide(walker, dir.Get(), listing, descriptions, directories, error);
        } else {
            for (const Below& below : directories)
                whole = whole && walker.Subdirectory(dir.Get(), listing, below, descriptions);
        }
    }
    writer.Leave();
    return whole && !stop.load();
}

}  // namespace velmoria
