#pragma once
// The directories a walk comes to next, opened, read and looked at on the
// pool while the walk is busy with those before them. The walk goes depth
// first in DOS-name order, so a directory's place in it is the list of
// DOS-name positions from the root down to it; the pool takes the earliest
// directory to come first and stays a bounded distance ahead.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/dos/dos_open_directory.hpp"
#include "linux/dos/work_pool.hpp"

namespace velmoria {

// Held as a string of 32-bit units: a key of up to three levels (most of
// a wide tree's) lives inside the node that holds it, so the maps compare
// keys without following a pointer each and a new one costs no allocation;
// strings compare unit by unit, a prefix first, as the walk's order goes.
using WalkKey = std::basic_string<char32_t>;

class WalkAhead {
public:
    WalkAhead(WorkPool& pool, const HostUser& user, const std::vector<dev_t>& pseudo);
    ~WalkAhead();  // waits for the directories being made ready
    WalkAhead(const WalkAhead&) = delete;
    WalkAhead& operator=(const WalkAhead&) = delete;

    // The walk goes from the directory at key, whose subdirectories are
    // to come through listing, into its entry at hostIndex: that entry's
    // key, with entered and prepared filled when it was made ready ahead
    // (waiting for it when it is being made ready), else entered left
    // without a descriptor. Everything before it in the walk's order is
    // forgotten.
    WalkKey Enter(const WalkKey& key, const OpenDirectory& where,
                  const std::shared_ptr<const DirectoryListing>& listing, uint32_t hostIndex, OpenDirectory& entered,
                  PreparedListing& prepared);
    // Descriptors of directories the walk has left, closed on the pool's
    // threads rather than on the walk's own; held is left empty.
    void Close(std::vector<std::shared_ptr<const HostFd>>& held);
    // The walk is over or went elsewhere.
    void Cancel();
    // As Cancel, and waits for the directories being made ready: every
    // descriptor it held is closed then.
    void Settle();

private:
    struct Expansion {
        OpenDirectory Where;
        std::shared_ptr<const DirectoryListing> Listing;
        std::vector<uint32_t> PositionOf;  // by host index, the DOS-name position
        std::vector<uint32_t> Walkable;    // positions of the subdirectories to come
        std::size_t Queued = 0;            // how many of them have been queued
    };
    enum class State { Queued, Running, Ready };
    struct Node {
        uint64_t Id = 0;
        State Now = State::Queued;
        OpenDirectory Parent;
        std::string Host;
        bool Usable = false;
        std::size_t Entries = 0;  // when ready
        OpenDirectory Opened;
        PreparedListing Prepared;
    };

    using NodeMap = std::map<WalkKey, Node>;
    using ExpansionMap = std::map<WalkKey, Expansion>;
    // Queued nodes in the walk's order: the earliest is the next to start.
    struct ByKey {
        bool operator()(NodeMap::iterator a, NodeMap::iterator b) const { return a->first < b->first; }
    };

    // Fills in the positions and the subdirectories of a listing.
    static void Index(Expansion& expansion);
    // Nodes for the subdirectories of the expansion at key, up to count of
    // them, made into made: no shared state is touched, so that a thread
    // can make them before it takes the lock.
    static void MakeChildren(const WalkKey& key, Expansion& expansion, std::size_t count, NodeMap& made);
    // Moves made nodes into the queue; one already there stays.
    void Adopt(NodeMap& made);
    // Moves made expansions in; one already there is replaced.
    void Keep(ExpansionMap& made);
    void QueueUpTo(const WalkKey& key, Expansion& expansion, std::size_t count);
    NodeMap::iterator Startable();
    // Takes a node out; what it held goes to garbage, when given, to be
    // freed once the lock is let go of.
    NodeMap::iterator Drop(NodeMap::iterator it, std::vector<NodeMap::node_type>* garbage = nullptr);
    // Every node and expansion below key.
    void ForgetBelow(const WalkKey& key);
    bool Prepare(const OpenDirectory& parent, const std::string& host, OpenDirectory& opened,
                 PreparedListing& prepared) const;
    void Token();
    // Tasks to hand the pool, when there is work to start.
    unsigned TokensWanted() const;
    void Submit(unsigned tokens);

    WorkPool& pool_;
    const HostUser& user_;
    const std::vector<dev_t>& pseudo_;
    AdaptiveMutex mutex_;
    std::condition_variable_any changed_;
    ExpansionMap expansions_;
    NodeMap nodes_;
    std::set<NodeMap::iterator, ByKey> queue_;
    std::vector<std::shared_ptr<const HostFd>> closing_;
    uint64_t nextId_ = 1;
    std::size_t busy_ = 0;          // nodes running or ready
    std::size_t readyEntries_ = 0;  // entries held by ready nodes
    unsigned tokens_ = 0;           // tasks handed to the pool and not finished
    unsigned waiting_ = 0;          // the walk waits for a directory being made ready
};

}  // namespace velmoria
