#pragma once
// The directories a walk comes to next, opened, read and looked at on the
// pool while the walk is busy with those before them. The walk goes depth
// first in DOS-name order, so a directory's place in it is the list of
// DOS-name positions from the root down to it; the pool takes the earliest
// directory to come first and stays a bounded distance ahead.
#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/dos/work_pool.hpp"
#include "linux/host_fd.hpp"

namespace velmoria {

// What a walk needs of an open directory: its identity and times in st,
// and the mount it is on (0 where the kernel does not tell), whose flags
// are the same for every directory on it. False when it cannot be looked at.
bool LookAtDirectory(int fd, struct stat& st, uint64_t& mount);
// Whether two directories are on one mount: known only by mount ids.
bool SameMount(dev_t device, uint64_t mount, dev_t otherDevice, uint64_t otherMount);

using WalkKey = std::vector<uint32_t>;
using Ancestry = std::shared_ptr<const std::vector<HostIdentity>>;

// A directory as its search needs it.
struct PreparedDirectory {
    std::shared_ptr<const HostFd> Directory;
    struct stat Stat {};
    uint64_t Mount = 0;
    bool ReadOnlyFileSystem = false;
    std::shared_ptr<const DirectoryListing> Listing;
    std::vector<PackedFacts> Facts;  // by host index
    Ancestry Ancestors;              // the directory and all above it
};

// An open directory as its subdirectories are opened and looked at from it.
struct OpenedDirectory {
    std::shared_ptr<const HostFd> Directory;
    dev_t Device = 0;
    uint64_t Mount = 0;
    bool ReadOnlyFileSystem = false;
    Ancestry Ancestors;  // the directory and all above it
};

// A directory the walk stands in, whose subdirectories are to come.
struct WalkPlace {
    const WalkKey& Key;
    OpenedDirectory Where;
    std::shared_ptr<const DirectoryListing> Listing;
};

class WalkAhead {
public:
    WalkAhead(WorkPool& pool, const HostUser& user, const std::vector<dev_t>& pseudo);
    ~WalkAhead();  // waits for the directories being made ready
    WalkAhead(const WalkAhead&) = delete;
    WalkAhead& operator=(const WalkAhead&) = delete;

    // The walk goes from place into its entry at hostIndex: that entry's
    // key, with ready true and prepared filled when it was made ready
    // ahead (waiting for it when it is being made ready). Everything
    // before it in the walk's order is forgotten.
    WalkKey Enter(const WalkPlace& place, uint32_t hostIndex, PreparedDirectory& prepared, bool& ready);
    // The walk is over or went elsewhere.
    void Cancel();
    // As Cancel, and waits for the directories being made ready: every
    // descriptor it held is closed then.
    void Settle();

private:
    struct Expansion {
        OpenedDirectory Where;
        std::shared_ptr<const DirectoryListing> Listing;
        std::vector<uint32_t> PositionOf;  // by host index, the DOS-name position
        std::vector<uint32_t> Walkable;    // positions of the subdirectories to come
        std::size_t Queued = 0;            // how many of them have been queued
    };
    enum class State { Queued, Running, Ready };
    struct Node {
        uint64_t Id = 0;
        State Now = State::Queued;
        OpenedDirectory Parent;
        std::string Host;
        bool Usable = false;
        std::size_t Entries = 0;  // when ready
        PreparedDirectory Result;
    };

    Expansion& Expand(const WalkKey& key, Expansion expansion);
    void QueueUpTo(const WalkKey& key, Expansion& expansion, std::size_t count);
    std::map<WalkKey, Node>::iterator Startable();
    std::map<WalkKey, Node>::iterator Drop(std::map<WalkKey, Node>::iterator it);
    // Every node and expansion below key.
    void ForgetBelow(const WalkKey& key);
    bool Prepare(const Node& node, PreparedDirectory& result) const;
    void Token();
    // Tasks to hand the pool, when there is work to start.
    unsigned TokensWanted() const;
    void Submit(unsigned tokens);

    WorkPool& pool_;
    const HostUser& user_;
    const std::vector<dev_t>& pseudo_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<WalkKey, Expansion> expansions_;
    std::map<WalkKey, Node> nodes_;
    uint64_t nextId_ = 1;
    std::size_t queued_ = 0;
    std::size_t busy_ = 0;          // nodes running or ready
    std::size_t readyEntries_ = 0;  // entries held by ready nodes
    unsigned tokens_ = 0;           // tasks handed to the pool and not finished
    unsigned waiting_ = 0;          // the walk waits for a directory being made ready
};

}  // namespace velmoria
