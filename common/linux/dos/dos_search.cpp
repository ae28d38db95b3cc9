#include "linux/dos/dos_search.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "linux/dos/work_pool.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

constexpr std::size_t FirstEntry = 3;
// Entries looked at by one thread in one go: a handful of stat calls
// outweighs handing them to another thread.
constexpr std::size_t EntriesPerPart = 64;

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

// Looks at the entries at the given host indices, their facts in that
// order, or at every entry when null, by host index, over the pool. The
// threads read only the host names, which stay as they are while the DOS
// names are assigned.
void Inspect(WorkPool& pool, const EntryInspector& inspector, const DirectoryListing& listing,
             const std::vector<uint32_t>* indices, std::vector<PackedFacts>& facts,
             const std::function<void()>& alongside = {}) {
    const std::size_t count = indices ? indices->size() : listing.Count();
    facts.assign(count, PackedFacts{});
    SpreadWork(
        pool, count, EntriesPerPart,
        [&](std::size_t from, std::size_t to) {
            // One per thread, kept from one directory to the next: the
            // local time of a quarter is looked up once, not once a directory.
            thread_local DosClockPacker clock;
            for (std::size_t k = from; k < to; ++k) {
                const uint32_t index = indices ? (*indices)[k] : static_cast<uint32_t>(k);
                EntryFacts found;
                PackedFacts& packed = facts[k];
                packed.Present = inspector.Inspect(listing.NameOf(index), listing.TypeOf(index), found);
                packed.Size = found.Size;
                packed.Attribute = found.Attribute;
                packed.OtherFileSystem = found.OtherFileSystem;
                uint16_t date = 0, time = 0;
                clock.Pack(found.Modified, date, time);
                packed.Date = date;
                packed.Time = time;
            }
        },
        alongside);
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

void InspectEntries(WorkPool& pool, const EntryInspector& inspector, const DirectoryListing& listing,
                    std::vector<PackedFacts>& facts, const std::function<void()>& alongside) {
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

int DirectorySearch::Read() {
    const bool wantsEntries = setup_.Attribute != AttrVolume;
    everyName_ = std::all_of(pattern_.begin(), pattern_.end(), [](char c) { return c == '?'; });
    std::shared_ptr<const DirectoryListing> listing = std::move(setup_.Prepared.Listing);
    if (listing) {
        facts_ = std::move(setup_.Prepared.Facts);
    } else {
        auto read = std::make_shared<DirectoryListing>();
        if (int error = read->ReadHostNames(setup_.Where.Descriptor->Get())) return error;
        // Every entry is wanted: looked at while the names are mapped.
        if (wantsEntries && everyName_) {
            Inspect(pool_, inspector_, *read, nullptr, facts_, [&] { read->AssignDosNames(); });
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
    if (wantsEntries && !everyName_ && facts_.empty()) {
        Inspect(pool_, inspector_, *listing, &matches_, facts_);
    } else if (wantsEntries && !facts_.empty()) {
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
        const DosName dosName = listing_->DosNameAt(index);
        const std::string_view name = dosName.View();
        if (!facts_.empty()) {
            LetGoOfFactsBefore(match);
            const Facts& facts = facts_[match];
            if (!facts.Present || !AttributeMatches(facts.Attribute, setup_.Attribute)) continue;
            record.Attribute = facts.Attribute;
            record.Size = facts.Size;
            record.Name.assign(name);
            record.Date = facts.Date;
            record.Time = facts.Time;
            record.OtherFileSystem = facts.OtherFileSystem;
            return 0;
        }
        EntryFacts facts;
        if (!inspector_.Inspect(listing_->NameOf(index), listing_->TypeOf(index), facts)) continue;
        if (!AttributeMatches(facts.Attribute, setup_.Attribute)) continue;
        Offer(name, facts, record);
        return 0;
    }
}

}  // namespace velmoria
