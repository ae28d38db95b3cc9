#include "linux/dos/dos_walk_ahead.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include <algorithm>

#include "linux/dos/dos_search.hpp"

namespace velmoria {

namespace {

// How far ahead: subdirectories of one directory queued beyond the one the
// walk enters, directories running or ready in all (the earliest queued
// starts first, so these are the next ones the walk comes to), and their
// entries in all. The window is no smaller than what is made ready: else
// the directories a wide one's window brings in queue behind those
// already made ready further on, and the walk comes to them unread.
constexpr std::size_t Window = 64;
constexpr std::size_t MostReady = 64;
constexpr std::size_t MostEntries = 1 << 17;
// Directories a task is woken for at least, unless the walk would wait:
// a wake-up per directory would cost more than a small one's stat calls.
constexpr std::size_t Batch = 8;
// Descriptors of directories left, at most, waiting for a task to close them.
constexpr std::size_t MostClosing = 256;

bool Before(const WalkKey& a, const WalkKey& b) { return a < b; }

bool IsPrefix(const WalkKey& prefix, const WalkKey& key) {
    return prefix.size() <= key.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

}  // namespace

WalkAhead::WalkAhead(WorkPool& pool, const HostUser& user, const std::vector<dev_t>& pseudo)
    : pool_(pool), user_(user), pseudo_(pseudo) {}

WalkAhead::~WalkAhead() { Settle(); }

void WalkAhead::Settle() {
    std::unique_lock<AdaptiveMutex> lock(mutex_);
    queue_.clear();
    nodes_.clear();
    expansions_.clear();
    closing_.clear();
    busy_ = readyEntries_ = 0;
    // Tasks still in the pool's queue find nothing to do and end.
    changed_.wait(lock, [this] { return tokens_ == 0; });
}

void WalkAhead::Cancel() {
    std::lock_guard<AdaptiveMutex> lock(mutex_);
    queue_.clear();
    nodes_.clear();
    expansions_.clear();
    closing_.clear();
    busy_ = readyEntries_ = 0;
}

void WalkAhead::Close(std::vector<std::shared_ptr<const HostFd>>& held) {
    std::unique_lock<AdaptiveMutex> lock(mutex_);
    // Where no task came for them, the walk closes them itself.
    if (closing_.size() >= MostClosing) {
        std::vector<std::shared_ptr<const HostFd>> all;
        all.swap(closing_);
        lock.unlock();
        all.clear();
        held.clear();
        return;
    }
    for (auto& one : held) closing_.push_back(std::move(one));
    held.clear();
}

void WalkAhead::Index(Expansion& expansion) {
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
}

void WalkAhead::MakeChildren(const WalkKey& key, Expansion& expansion, std::size_t count, NodeMap& made) {
    count = std::min(count, expansion.Walkable.size());
    for (; expansion.Queued < count; ++expansion.Queued) {
        const uint32_t position = expansion.Walkable[expansion.Queued];
        WalkKey child;
        child.reserve(key.size() + 1);
        child = key;
        child.push_back(static_cast<char32_t>(position));
        Node node;
        node.Parent = expansion.Where;
        node.Host = std::string(expansion.Listing->At(expansion.Listing->ByDosName()[position]));
        made.emplace_hint(made.end(), std::move(child), std::move(node));
    }
}

void WalkAhead::Adopt(NodeMap& made) {
    while (!made.empty()) {
        auto placed = nodes_.insert(made.extract(made.begin()));
        if (!placed.inserted) continue;
        placed.position->second.Id = nextId_++;
        queue_.insert(placed.position);
    }
}

void WalkAhead::Keep(ExpansionMap& made) {
    while (!made.empty()) {
        auto placed = expansions_.insert(made.extract(made.begin()));
        if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
    }
}

void WalkAhead::QueueUpTo(const WalkKey& key, Expansion& expansion, std::size_t count) {
    NodeMap made;
    MakeChildren(key, expansion, count, made);
    Adopt(made);
}

WalkKey WalkAhead::Enter(const WalkKey& from, const OpenDirectory& where,
                         const std::shared_ptr<const DirectoryListing>& listing, uint32_t hostIndex,
                         OpenDirectory& entered, PreparedListing& prepared) {
    unsigned tokens = 0;
    WalkKey key;
    key.reserve(from.size() + 1);
    key = from;
    // What the walk has passed is freed after the lock is let go of.
    std::vector<NodeMap::node_type> garbage;
    {
        std::unique_lock<AdaptiveMutex> lock(mutex_);
        auto expansion = expansions_.find(from);
        if (expansion == expansions_.end() || expansion->second.Listing != listing) {
            // Read anew: what was queued below it came from the old listing.
            ForgetBelow(from);
            Expansion fresh;
            fresh.Where = where;
            fresh.Listing = listing;
            Index(fresh);
            expansion = expansions_.insert_or_assign(from, std::move(fresh)).first;
        }
        Expansion& here = expansion->second;
        const uint32_t position = hostIndex < here.PositionOf.size() ? here.PositionOf[hostIndex] : UINT32_MAX;
        key.push_back(static_cast<char32_t>(position));
        // What comes before this directory in the walk's order is passed.
        for (auto it = nodes_.begin(); it != nodes_.end() && Before(it->first, key);) it = Drop(it, &garbage);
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
                Drop(node, &garbage);
            }
        }
        tokens = TokensWanted();
        tokens_ += tokens;
    }
    Submit(tokens);
    return key;
}

WalkAhead::NodeMap::iterator WalkAhead::Drop(NodeMap::iterator it, std::vector<NodeMap::node_type>* garbage) {
    if (it->second.Now == State::Queued) {
        queue_.erase(it);
    } else {
        --busy_;
        readyEntries_ -= it->second.Entries;
    }
    if (!garbage) return nodes_.erase(it);
    const auto next = std::next(it);
    garbage->push_back(nodes_.extract(it));
    return next;
}

void WalkAhead::ForgetBelow(const WalkKey& key) {
    for (auto it = nodes_.upper_bound(key); it != nodes_.end() && IsPrefix(key, it->first);) it = Drop(it);
    for (auto it = expansions_.upper_bound(key); it != expansions_.end() && IsPrefix(key, it->first);) {
        it = expansions_.erase(it);
    }
}

WalkAhead::NodeMap::iterator WalkAhead::Startable() {
    if (queue_.empty() || busy_ >= MostReady || readyEntries_ >= MostEntries) return nodes_.end();
    return *queue_.begin();
}

unsigned WalkAhead::TokensWanted() const {
    const unsigned most = pool_.Threads();
    if (queue_.empty() || tokens_ >= most || busy_ >= MostReady || readyEntries_ >= MostEntries) return 0;
    // As many as there are directories to start now: a task that finds
    // none would only cost a wake-up.
    const std::size_t startable = std::min(queue_.size(), MostReady - busy_);
    if (startable < Batch && busy_ > 0) return 0;
    return static_cast<unsigned>(std::min<std::size_t>(most - tokens_, (startable + Batch - 1) / Batch));
}

void WalkAhead::Submit(unsigned tokens) {
    for (unsigned i = 0; i < tokens; ++i) pool_.Submit([this] { Token(); });
}

bool WalkAhead::Prepare(const OpenDirectory& parent, const std::string& host, OpenDirectory& opened,
                        PreparedListing& prepared) const {
    // Only entries listed as directories come here: one that is a link by
    // now is left to the walk, which counts it as vanished.
    HostFd fd(openat(parent.Descriptor->Get(), host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen() || !LookAtDirectory(fd.Get(), opened.Stat, opened.Mount)) return false;
    // Another file system mounted here is another disk, not walked for a
    // catalogue: nothing on it is read (nor a mount set off on it) before
    // the walk itself goes there.
    if (opened.Stat.st_dev != parent.Stat.st_dev) return false;
    opened.ReadOnlyFileSystem = ReadOnlyBelow(fd.Get(), opened, &parent);
    auto listing = std::make_shared<DirectoryListing>();
    if (listing->ReadHostNames(fd.Get()) != 0) return false;
    auto ancestors = std::make_shared<std::vector<HostIdentity>>();
    ancestors->reserve(parent.Ancestors->size() + 1);
    ancestors->emplace_back(opened.Stat.st_dev, opened.Stat.st_ino);
    ancestors->insert(ancestors->end(), parent.Ancestors->begin(), parent.Ancestors->end());
    opened.Ancestors = std::move(ancestors);
    const EntryInspector inspector(fd.Get(), opened.Stat.st_dev, opened.ReadOnlyFileSystem, opened.Ancestors, user_,
                                   pseudo_);
    InspectEntries(pool_, inspector, *listing, prepared.Facts, [&] { listing->AssignDosNames(); });
    opened.Descriptor = std::make_shared<HostFd>(std::move(fd));
    prepared.Listing = std::move(listing);
    return true;
}

void WalkAhead::Token() {
    std::unique_lock<AdaptiveMutex> lock(mutex_);
    for (;;) {
        if (!closing_.empty()) {
            std::vector<std::shared_ptr<const HostFd>> closing;
            closing.swap(closing_);
            lock.unlock();
            closing.clear();
            lock.lock();
        }
        const auto it = Startable();
        if (it == nodes_.end()) break;
        queue_.erase(queue_.begin());
        const WalkKey key = it->first;
        Node& node = it->second;
        node.Now = State::Running;
        ++busy_;
        const uint64_t id = node.Id;
        // Only the task uses them from now on.
        const OpenDirectory parent = std::move(node.Parent);
        const std::string host = std::move(node.Host);
        lock.unlock();
        OpenDirectory opened;
        PreparedListing prepared;
        const bool usable = Prepare(parent, host, opened, prepared);
        // Its subdirectories to come, and the first of them queued, are
        // made before the lock is taken again.
        ExpansionMap expansion;
        NodeMap children;
        if (usable) {
            Expansion made;
            made.Where = opened;
            made.Listing = prepared.Listing;
            Index(made);
            // Most directories hold none: the walk goes nowhere from them
            // through the pool, and they are kept of no use.
            if (!made.Walkable.empty()) {
                MakeChildren(key, made, Window, children);
                expansion.emplace(key, std::move(made));
            }
        }
        lock.lock();
        const auto found = nodes_.find(key);
        if (found == nodes_.end() || found->second.Id != id) continue;  // passed or cancelled meanwhile
        Node& done = found->second;
        done.Now = State::Ready;
        done.Usable = usable;
        if (usable) {
            done.Entries = prepared.Facts.size();
            readyEntries_ += done.Entries;
            Keep(expansion);
            Adopt(children);
            done.Opened = std::move(opened);
            done.Prepared = std::move(prepared);
        }
        if (waiting_) changed_.notify_all();
    }
    --tokens_;
    if (tokens_ == 0) changed_.notify_all();
}

}  // namespace velmoria
