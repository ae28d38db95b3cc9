#pragma once
// Find First / Find Next over one host directory: DOS wildcards on the
// 8.3 names, DOS attribute rules, entries in ascending DOS-name order.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dos/dos_attributes.hpp"
#include "linux/dos/dos_listing.hpp"
#include "linux/dos/dos_open_directory.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// A name or pattern in the 11-character form of a directory entry (name
// and extension padded with blanks); "*" fills its part with "?".
using FcbName = std::array<char, 11>;

class WorkPool;

struct SearchSetup {
    // Shared with the walk that opened it; its times are those of "." and
    // the label, its ancestors known.
    OpenDirectory Where;
    bool Root = false;      // a drive's root: no "." and ".."
    DirectoryStamp Parent;  // ".." below a root
    std::string Pattern;    // the last part of the DOS pattern
    uint8_t Attribute = 0;
    std::string Label;  // the drive's label, searched for in its root only
    // None when the search reads the directory itself; a listing without
    // facts has its entries looked at by the search.
    PreparedListing Prepared;
    SearchUse Use = SearchUse::Everything;
};

// How many entries searches have looked at on the host (a stat or two
// each), for tests that check that a search looks only where it must.
uint64_t EntriesLookedAt();

// Looks at every entry of a listing read from the directory that the
// inspector was made for, spread over the pool; facts by host index.
// alongside runs on this thread meanwhile; it may assign the DOS names.
void InspectEntries(WorkPool& pool, const EntryInspector& inspector, const DirectoryListing& listing,
                    std::vector<PackedFacts>& facts, const std::function<void()>& alongside = {});

class DirectorySearch final : public SearchState {
public:
    DirectorySearch(SearchSetup setup, const HostUser& user, const std::vector<dev_t>& pseudo, WorkPool& pool);
    ~DirectorySearch() override;

    // Reads the directory; 0 or an errno.
    int Read();
    const std::shared_ptr<const DirectoryListing>& Listing() const { return listing_; }
    // 0 with the record filled, or 18 at the end. At the end the search
    // lets go of its listing and its directory.
    int Next(SearchRecord& record);

    using Facts = PackedFacts;

private:
    // The facts of every entry, or of those at the given host indices,
    // looked at where the use of the records needs it.
    void LookAt(const DirectoryListing& listing, const std::vector<uint32_t>* indices,
                const std::function<void()>& alongside = {});
    void Offer(std::string_view name, const EntryFacts& facts, SearchRecord& record);
    // The facts before position have been offered and are not read again.
    void LetGoOfFactsBefore(std::size_t position);
    void Release();

    SearchSetup setup_;
    WorkPool& pool_;
    FcbName pattern_;
    EntryInspector inspector_;
    std::shared_ptr<const DirectoryListing> listing_;
    // 0 label, 1 ".", 2 "..", then the matching entries from 3 on.
    std::size_t position_ = 0;
    bool everyName_ = false;         // every DOS name matches: the listing's own order
    std::vector<uint32_t> matches_;  // else the entries whose names match, in order
    // Facts looked at ahead, in the order they are offered in (empty when
    // none); the pages before factsLetGo_ are given back.
    std::vector<Facts> facts_;
    uintptr_t factsLetGo_ = 0;
    DosClockPacker clock_;
};

}  // namespace velmoria
