#include "linux/dos/dos_search.hpp"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "linux/dos/work_pool.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

constexpr std::size_t FirstEntry = 3;
// Entries looked at by one thread in one go: a handful of stat calls
// outweighs handing them to another thread.
constexpr std::size_t EntriesPerPart = 64;

std::atomic<uint64_t> entriesLookedAt{0};

void FillPart(FcbName& fcb, std::size_t start, std::size_t length, std::string_view text, bool wildcards) {
    for (std::size_t i = 0; i < length && i < text.size(); ++i) {
        const char c = text[i];
        if (wildcards && c == '*') {
            for (std::size_t k = i; k < length; ++k) fcb[start + k] = '?';
            return;
        }
        fcb[start + i] = static_cast<char>(Cp437UpperCase(static_cast<uint8_t>(c)));
    }
}

FcbName Form(std::string_view name, bool wildcards) {
    FcbName fcb;
    fcb.fill(' ');
    if (name == "." || name == "..") {
        FillPart(fcb, 0, 8, name, false);
        return fcb;
    }
    const std::size_t dot = name.find('.');
    FillPart(fcb, 0, 8, name.substr(0, dot), wildcards);
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot + 1);
        extension = extension.substr(0, extension.find('.'));
        FillPart(fcb, 8, 3, extension, wildcards);
    }
    return fcb;
}

// Hidden, system and directory entries match only a search that asks for them.
bool AttributeMatches(uint8_t entry, uint8_t search) {
    return (entry & (AttrHidden | AttrSystem | AttrDirectory) & ~search) == 0;
}

// Looks at the entries at the given host indices, or at every entry when
// null, over the pool, into facts sized for the listing. The threads read
// only the host names, which stay as they are while the DOS names are
// assigned.
void Inspect(WorkPool& pool, const EntryInspector& inspector, const DirectoryListing& listing,
             const std::vector<uint32_t>* indices, std::vector<PackedFacts>& facts,
             const std::function<void()>& alongside = {}) {
    const std::size_t count = indices ? indices->size() : listing.Count();
    SpreadWork(
        pool, count, EntriesPerPart,
        [&](std::size_t from, std::size_t to) {
            // One per thread, kept from one directory to the next: the
            // local time of a quarter is looked up once, not once a directory.
            thread_local DosClockPacker clock;
            for (std::size_t k = from; k < to; ++k) {
                const uint32_t index = indices ? (*indices)[k] : static_cast<uint32_t>(k);
                EntryFacts found;
                PackedFacts& packed = facts[index];
                packed.Present = inspector.Inspect(listing.NameOf(index), listing.TypeOf(index), found);
                packed.Size = found.Size;
                packed.Attribute = found.Attribute;
                packed.OtherFileSystem = found.OtherFileSystem;
                uint16_t date = 0, time = 0;
                clock.Pack(found.Modified, date, time);
                packed.Date = date;
                packed.Time = time;
            }
            entriesLookedAt.fetch_add(to - from, std::memory_order_relaxed);
        },
        alongside);
}

// The names-and-kinds facts of an entry whose host type tells them, as
// EntryInspector would find them; false when only a look at it tells
// (a directory may be a mount or a link's target, a link may dangle).
bool KindFromType(const char* hostName, unsigned char type, PackedFacts& facts) {
    if (type == DT_REG) {
        facts.Attribute = AttrArchive;
    } else if (type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK) {
        facts.Attribute = AttrSystem;
    } else {
        return false;
    }
    if (hostName[0] == '.') facts.Attribute |= AttrHidden;
    facts.Present = true;
    return true;
}

// Puts facts[order[k]] at facts[k] for every k, in place, so that a search
// hands them out front to back: a second array would hold the facts of a
// large directory twice. Each move is made once, along the chains and
// cycles the order forms; what stood at a position no entry takes (one
// without a DOS name) is lost.
void PutInOrder(std::vector<PackedFacts>& facts, const std::vector<uint32_t>& order) {
    const std::size_t positions = order.size();
    std::vector<bool> wanted(positions), done(positions);
    for (uint32_t source : order) {
        if (source < positions) wanted[source] = true;
    }
    // A position whose own facts nobody wants starts a chain that ends at
    // a source past the positions.
    for (std::size_t start = 0; start < positions; ++start) {
        if (wanted[start]) continue;
        for (std::size_t at = start;;) {
            const std::size_t source = order[at];
            facts[at] = facts[source];
            done[at] = true;
            if (source >= positions) break;
            at = source;
        }
    }
    // What is left are closed cycles.
    for (std::size_t start = 0; start < positions; ++start) {
        if (done[start]) continue;
        const PackedFacts first = facts[start];
        for (std::size_t at = start;;) {
            const std::size_t source = order[at];
            done[at] = true;
            if (source == start) {
                facts[at] = first;
                break;
            }
            facts[at] = facts[source];
            at = source;
        }
    }
}

}  // namespace

uint64_t EntriesLookedAt() { return entriesLookedAt.load(std::memory_order_relaxed); }

void InspectEntries(WorkPool& pool, const EntryInspector& inspector, const DirectoryListing& listing,
                    std::vector<PackedFacts>& facts, const std::function<void()>& alongside) {
    facts.assign(listing.Count(), PackedFacts{});
    Inspect(pool, inspector, listing, nullptr, facts, alongside);
}

namespace {

FcbName FcbForm(std::string_view name) { return Form(name, false); }

FcbName FcbPattern(std::string_view pattern) { return Form(pattern, true); }

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

// A label of more than 8 characters shows with a "." after the eighth.
std::string VolumeLabelName(std::string_view label) {
    std::string name(label.substr(0, 8));
    if (label.size() > 8) {
        name += '.';
        name += label.substr(8, 3);
    }
    return name;
}

}  // namespace

DirectorySearch::DirectorySearch(SearchSetup setup, const HostUser& user, const std::vector<dev_t>& pseudo,
                                 WorkPool& pool)
    : setup_(std::move(setup)),
      pool_(pool),
      pattern_(FcbPattern(setup_.Pattern)),
      inspector_(setup_.Where.Descriptor->Get(), setup_.Where.Stat.st_dev, setup_.Where.ReadOnlyFileSystem,
                 setup_.Where.Ancestors, user, pseudo) {}

DirectorySearch::~DirectorySearch() = default;

void DirectorySearch::LookAt(const DirectoryListing& listing, const std::vector<uint32_t>* indices,
                             const std::function<void()>& alongside) {
    facts_.assign(listing.Count(), PackedFacts{});
    if (setup_.Use == SearchUse::Everything) {
        Inspect(pool_, inspector_, listing, indices, facts_, alongside);
        return;
    }
    std::vector<uint32_t> unknown;
    const std::size_t count = indices ? indices->size() : listing.Count();
    for (std::size_t k = 0; k < count; ++k) {
        const uint32_t index = indices ? (*indices)[k] : static_cast<uint32_t>(k);
        if (!KindFromType(listing.NameOf(index), listing.TypeOf(index), facts_[index])) unknown.push_back(index);
    }
    Inspect(pool_, inspector_, listing, &unknown, facts_, alongside);
}

int DirectorySearch::Read() {
    const bool wantsEntries = setup_.Attribute != AttrVolume;
    everyName_ = std::all_of(pattern_.begin(), pattern_.end(), [](char c) { return c == '?'; });
    std::shared_ptr<const DirectoryListing> listing = std::move(setup_.Prepared.Listing);
    facts_ = std::move(setup_.Prepared.Facts);
    if (!listing) {
        auto read = std::make_shared<DirectoryListing>();
        if (int error = read->ReadHostNames(setup_.Where.Descriptor->Get())) return error;
        // Every entry is wanted: looked at while the names are mapped.
        if (wantsEntries && everyName_) {
            LookAt(*read, nullptr, [&] { read->AssignDosNames(); });
        } else {
            read->AssignDosNames();
        }
        listing = std::move(read);
    }
    if (wantsEntries && !everyName_) {
        for (uint32_t index : listing->ByDosName()) {
            if (FcbMatches(pattern_, FcbForm(listing->DosNameAt(index).View()))) matches_.push_back(index);
        }
    }
    // Every entry wanted is looked at before the first is offered, on the
    // pool's threads and this one.
    if (wantsEntries && facts_.size() != listing->Count()) LookAt(*listing, everyName_ ? nullptr : &matches_);
    if (wantsEntries) {
        // Looked at by host index: put in the order they are offered in,
        // so that those offered can go.
        if (everyName_) {
            PutInOrder(facts_, listing->ByDosName());
        } else {
            std::vector<Facts> matched(matches_.size());
            for (std::size_t k = 0; k < matches_.size(); ++k) matched[k] = facts_[matches_[k]];
            facts_.swap(matched);
        }
    }
    if (!wantsEntries) everyName_ = false;  // the label at most
    listing_ = std::move(listing);
    return 0;
}

void DirectorySearch::Offer(std::string_view name, const EntryFacts& facts, SearchRecord& record) {
    record.Attribute = facts.Attribute;
    record.Size = facts.Size;
    record.Name.assign(name);
    record.OtherFileSystem = facts.OtherFileSystem;
    clock_.Pack(facts.Modified, record.Date, record.Time);
}

void DirectorySearch::LetGoOfFactsBefore(std::size_t position) {
    // Page by page, in steps of a few pages, so that the catalogue of a
    // large directory, which copies what it is given, holds each entry's
    // facts once, never twice.
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(facts_.data());
    const uintptr_t end = (start + position * sizeof(Facts)) / page * page;
    const uintptr_t from = std::max(factsLetGo_, (start + page - 1) / page * page);
    if (end < from + 16 * page) return;
    // The pages read as zero if touched again; they are not.
    madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
    factsLetGo_ = end;
}

void DirectorySearch::Release() {
    listing_.reset();
    std::vector<uint32_t>().swap(matches_);
    std::vector<Facts>().swap(facts_);
    setup_.Where.Descriptor.reset();
}

int DirectorySearch::Next(SearchRecord& record) {
    if (!listing_) return DosNoMoreFiles;
    for (;;) {
        const std::size_t position = position_++;
        if (position == 0) {
            if (!setup_.Root || !(setup_.Attribute & AttrVolume) || setup_.Label.empty()) continue;
            const std::string name = VolumeLabelName(setup_.Label);
            if (!FcbMatches(pattern_, FcbForm(name))) continue;
            Offer(name, {AttrVolume, 0, setup_.Where.Stat.st_mtim}, record);
            return 0;
        }
        if (position < FirstEntry) {
            if (setup_.Root || !(setup_.Attribute & AttrDirectory)) continue;
            const char* name = position == 1 ? "." : "..";
            if (!FcbMatches(pattern_, FcbForm(name))) continue;
            Offer(name, {AttrDirectory, 0, position == 1 ? setup_.Where.Stat.st_mtim : setup_.Parent.Modified}, record);
            return 0;
        }
        const std::vector<uint32_t>& order = everyName_ ? listing_->ByDosName() : matches_;
        const std::size_t match = position - FirstEntry;
        if (match >= order.size()) {
            position_ = position;  // stays at the end
            Release();
            return DosNoMoreFiles;
        }
        const uint32_t index = order[match];
        LetGoOfFactsBefore(match);
        const Facts& facts = facts_[match];
        if (!facts.Present || !AttributeMatches(facts.Attribute, setup_.Attribute)) continue;
        const DosName dosName = listing_->DosNameAt(index);
        record.Attribute = facts.Attribute;
        record.Size = facts.Size;
        record.Name.assign(dosName.View());
        record.Date = facts.Date;
        record.Time = facts.Time;
        record.OtherFileSystem = facts.OtherFileSystem;
        return 0;
    }
}

}  // namespace velmoria
