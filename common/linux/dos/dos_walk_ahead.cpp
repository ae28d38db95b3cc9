#include "linux/dos/dos_walk_ahead.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include <algorithm>

#include "linux/dos/dos_search.hpp"

namespace velmoria {

namespace {

// How far ahead: subdirectories of one directory queued beyond the one the
// walk enters, directories made ready before the earliest still queued,
// in all, and their entries in all.
constexpr std::size_t Window = 32;
constexpr std::size_t Lead = 32;
// Directories a task is woken for at least, unless the walk would wait:
// a wake-up per directory would cost more than a small one's stat calls.
constexpr std::size_t Batch = 8;
constexpr std::size_t MostReady = 64;
// Directories made ready at once. Each task keeps what it allocates in a
// heap of its own thread's; the stat calls of a large directory still
// spread over the whole pool.
constexpr unsigned MostTasks = 4;
constexpr std::size_t MostEntries = 1 << 17;

bool Before(const WalkKey& a, const WalkKey& b) { return a < b; }

bool IsPrefix(const WalkKey& prefix, const WalkKey& key) {
    return prefix.size() <= key.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

}  // namespace

WalkAhead::WalkAhead(WorkPool& pool, const HostUser& user, const std::vector<dev_t>& pseudo)
    : pool_(pool), user_(user), pseudo_(pseudo) {}

WalkAhead::~WalkAhead() { Settle(); }

void WalkAhead::Settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    nodes_.clear();
    expansions_.clear();
    queued_ = busy_ = readyEntries_ = 0;
    // Tasks still in the pool's queue find nothing to do and end.
    changed_.wait(lock, [this] { return tokens_ == 0; });
}

void WalkAhead::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    nodes_.clear();
    expansions_.clear();
    queued_ = busy_ = readyEntries_ = 0;
}

WalkAhead::Expansion& WalkAhead::Expand(const WalkKey& key, Expansion expansion) {
    const DirectoryListing& listing = *expansion.Listing;
    const std::vector<uint32_t>& order = listing.ByDosName();
    expansion.PositionOf.assign(listing.Count(), UINT32_MAX);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const uint32_t index = order[p];
        expansion.PositionOf[index] = static_cast<uint32_t>(p);
        // Only what the listing says is a directory, and not a hidden one:
        // the walk may still go anywhere else, just without help.
        if (listing.TypeOf(index) == DT_DIR && listing.NameOf(index)[0] != '.') {
            expansion.Walkable.push_back(static_cast<uint32_t>(p));
        }
    }
    return expansions_.insert_or_assign(key, std::move(expansion)).first->second;
}

void WalkAhead::QueueUpTo(const WalkKey& key, Expansion& expansion, std::size_t count) {
    count = std::min(count, expansion.Walkable.size());
    for (; expansion.Queued < count; ++expansion.Queued) {
        const uint32_t position = expansion.Walkable[expansion.Queued];
        WalkKey child = key;
        child.push_back(position);
        Node node;
        node.Id = nextId_++;
        node.Parent = expansion.Where;
        node.Host = std::string(expansion.Listing->At(expansion.Listing->ByDosName()[position]));
        if (nodes_.emplace(std::move(child), std::move(node)).second) ++queued_;
    }
}

WalkKey WalkAhead::Enter(const WalkKey& from, const OpenDirectory& where,
                         const std::shared_ptr<const DirectoryListing>& listing, uint32_t hostIndex,
                         OpenDirectory& entered, PreparedListing& prepared) {
    unsigned tokens = 0;
    WalkKey key = from;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto expansion = expansions_.find(from);
        if (expansion == expansions_.end() || expansion->second.Listing != listing) {
            // Read anew: what was queued below it came from the old listing.
            ForgetBelow(from);
            Expansion fresh;
            fresh.Where = where;
            fresh.Listing = listing;
            Expand(from, std::move(fresh));
            expansion = expansions_.find(from);
        }
        Expansion& here = expansion->second;
        const uint32_t position = hostIndex < here.PositionOf.size() ? here.PositionOf[hostIndex] : UINT32_MAX;
        key.push_back(position);
        // What comes before this directory in the walk's order is passed.
        for (auto it = nodes_.begin(); it != nodes_.end() && Before(it->first, key);) it = Drop(it);
        for (auto it = expansions_.begin(); it != expansions_.end() && Before(it->first, key);) {
            it = IsPrefix(it->first, key) ? std::next(it) : expansions_.erase(it);
        }
        // Those after it come next; none before it, nor it, when not queued
        // yet: the walk reads it itself.
        const auto at = std::lower_bound(here.Walkable.begin(), here.Walkable.end(), position);
        const std::size_t current = static_cast<std::size_t>(at - here.Walkable.begin());
        if (here.Queued < current) here.Queued = current;
        if (here.Queued == current && at != here.Walkable.end() && *at == position) ++here.Queued;
        QueueUpTo(from, here, current + 1 + Window);

        auto node = nodes_.find(key);
        if (node != nodes_.end()) {
            const uint64_t id = node->second.Id;
            ++waiting_;
            changed_.wait(lock, [&] {
                node = nodes_.find(key);
                return node == nodes_.end() || node->second.Id != id || node->second.Now != State::Running;
            });
            --waiting_;
            if (node != nodes_.end() && node->second.Id == id) {
                if (node->second.Now == State::Ready && node->second.Usable) {
                    entered = std::move(node->second.Opened);
                    prepared = std::move(node->second.Prepared);
                }
                Drop(node);
            }
        }
        tokens = TokensWanted();
        tokens_ += tokens;
    }
    Submit(tokens);
    return key;
}

std::map<WalkKey, WalkAhead::Node>::iterator WalkAhead::Drop(std::map<WalkKey, Node>::iterator it) {
    if (it->second.Now == State::Queued) {
        --queued_;
    } else {
        --busy_;
        readyEntries_ -= it->second.Entries;
    }
    return nodes_.erase(it);
}

void WalkAhead::ForgetBelow(const WalkKey& key) {
    for (auto it = nodes_.upper_bound(key); it != nodes_.end() && IsPrefix(key, it->first);) it = Drop(it);
    for (auto it = expansions_.upper_bound(key); it != expansions_.end() && IsPrefix(key, it->first);) {
        it = expansions_.erase(it);
    }
}

std::map<WalkKey, WalkAhead::Node>::iterator WalkAhead::Startable() {
    if (queued_ == 0 || busy_ >= MostReady || readyEntries_ >= MostEntries) return nodes_.end();
    std::size_t ahead = 0;
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->second.Now == State::Queued) return it;
        if (++ahead >= Lead) break;
    }
    return nodes_.end();
}

unsigned WalkAhead::TokensWanted() const {
    const unsigned most = std::min(pool_.Threads(), MostTasks);
    if (queued_ == 0 || tokens_ >= most || busy_ >= MostReady || readyEntries_ >= MostEntries) return 0;
    // As many as there are directories to start now: a task that finds
    // none would only cost a wake-up.
    std::size_t startable = 0;
    std::size_t seen = 0;
    for (auto it = nodes_.begin(); it != nodes_.end() && seen < Lead; ++it, ++seen) {
        if (it->second.Now == State::Queued) ++startable;
    }
    if (startable < Batch && busy_ > 0) return 0;
    return static_cast<unsigned>(std::min<std::size_t>(most - tokens_, (startable + Batch - 1) / Batch));
}

void WalkAhead::Submit(unsigned tokens) {
    for (unsigned i = 0; i < tokens; ++i) pool_.Submit([this] { Token(); });
}

bool WalkAhead::Prepare(const Node& node, OpenDirectory& opened, PreparedListing& prepared) const {
    // Only entries listed as directories come here: one that is a link by
    // now is left to the walk, which counts it as vanished.
    HostFd fd(
        openat(node.Parent.Descriptor->Get(), node.Host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen() || !LookAtDirectory(fd.Get(), opened.Stat, opened.Mount)) return false;
    // Another file system mounted here is another disk, not walked for a
    // catalogue: nothing on it is read (nor a mount set off on it) before
    // the walk itself goes there.
    if (opened.Stat.st_dev != node.Parent.Stat.st_dev) return false;
    opened.ReadOnlyFileSystem = ReadOnlyBelow(fd.Get(), opened, &node.Parent);
    auto listing = std::make_shared<DirectoryListing>();
    if (listing->ReadHostNames(fd.Get()) != 0) return false;
    auto ancestors = std::make_shared<std::vector<HostIdentity>>();
    ancestors->reserve(node.Parent.Ancestors->size() + 1);
    ancestors->emplace_back(opened.Stat.st_dev, opened.Stat.st_ino);
    ancestors->insert(ancestors->end(), node.Parent.Ancestors->begin(), node.Parent.Ancestors->end());
    opened.Ancestors = std::move(ancestors);
    const EntryInspector inspector(fd.Get(), opened.Stat.st_dev, opened.ReadOnlyFileSystem, opened.Ancestors, user_,
                                   pseudo_);
    InspectEntries(pool_, inspector, *listing, prepared.Facts, [&] { listing->AssignDosNames(); });
    opened.Descriptor = std::make_shared<HostFd>(std::move(fd));
    prepared.Listing = std::move(listing);
    return true;
}

void WalkAhead::Token() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto it = Startable();
        if (it == nodes_.end()) break;
        const WalkKey key = it->first;
        Node& node = it->second;
        node.Now = State::Running;
        --queued_;
        ++busy_;
        const uint64_t id = node.Id;
        Node inputs;
        inputs.Parent = node.Parent;
        inputs.Host = node.Host;
        lock.unlock();
        OpenDirectory opened;
        PreparedListing prepared;
        const bool usable = Prepare(inputs, opened, prepared);
        lock.lock();
        const auto found = nodes_.find(key);
        if (found == nodes_.end() || found->second.Id != id) continue;  // passed or cancelled meanwhile
        Node& done = found->second;
        done.Now = State::Ready;
        done.Usable = usable;
        if (usable) {
            done.Entries = prepared.Facts.size();
            readyEntries_ += done.Entries;
            Expansion expansion;
            expansion.Where = opened;
            expansion.Listing = prepared.Listing;
            QueueUpTo(key, Expand(key, std::move(expansion)), Window);
            done.Opened = std::move(opened);
            done.Prepared = std::move(prepared);
        }
        if (waiting_) changed_.notify_all();
    }
    --tokens_;
    if (tokens_ == 0) changed_.notify_all();
}

}  // namespace velmoria
