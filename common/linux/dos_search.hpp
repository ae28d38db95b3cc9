#pragma once
// Find First / Find Next over one host directory: DOS wildcards on the
// 8.3 names, DOS attribute rules, entries in ascending DOS-name order.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_attributes.hpp"
#include "dos_host_fd.hpp"
#include "dos_listing.hpp"
#include "dos_services.hpp"

// A name or pattern in the 11-character form of a directory entry (name
// and extension padded with blanks); "*" fills its part with "?".
using FcbName = std::array<char, 11>;
FcbName FcbForm(std::string_view name);
FcbName FcbPattern(std::string_view pattern);
bool FcbMatches(const FcbName& pattern, const FcbName& name);

// A label of more than 8 characters shows with a "." after the eighth.
std::string VolumeLabelName(std::string_view label);

struct SearchSetup {
    HostFd Directory;
    std::string HostDirectory;
    std::string ParentHostDirectory;  // empty in a drive's root
    std::string Pattern;              // the last part of the DOS pattern
    uint8_t Attribute = 0;
    std::string Label;  // the drive's label, searched for in its root only
};

class DirectorySearch : public SearchState {
public:
    DirectorySearch(SearchSetup setup, const HostUser& user, const std::vector<dev_t>& pseudo);
    ~DirectorySearch() override;

    // Reads the directory; 0 or an errno.
    int Read();
    const std::shared_ptr<const DirectoryListing>& Listing() const { return listing_; }
    // 0 with the record filled, or 18 at the end.
    int Next(SearchRecord& record);

private:
    void Offer(std::string_view name, const EntryFacts& facts, SearchRecord& record);

    SearchSetup setup_;
    FcbName pattern_;
    EntryInspector inspector_;
    std::shared_ptr<const DirectoryListing> listing_;
    // 0 label, 1 ".", 2 "..", then the matching entries from 3 on.
    std::size_t position_ = 0;
    std::vector<uint32_t> matches_;  // entries whose names match, in order
    // Facts looked at ahead, by the entries' host order (empty when none).
    std::vector<EntryFacts> facts_;
    std::vector<uint8_t> present_;  // still there when looked at
    DosClockPacker clock_;
};
