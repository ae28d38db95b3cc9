#include "dos_search.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

constexpr std::size_t FirstEntry = 3;
// From this many entries on, a search looks at them ahead, spread over a
// few threads: a large directory's stat calls then cost a fraction of
// their time. A smaller search looks at each entry as it goes.
constexpr std::size_t InspectAhead = 2048;
constexpr std::size_t EntriesPerThread = 1024;
constexpr unsigned MaxThreads = 8;

void FillPart(FcbName& fcb, std::size_t start, std::size_t length, std::string_view text, bool wildcards) {
    for (std::size_t i = 0; i < length && i < text.size(); ++i) {
        const char c = text[i];
        if (wildcards && c == '*') {
            for (std::size_t k = i; k < length; ++k) fcb[start + k] = '?';
            return;
        }
        fcb[start + i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// Looks at some of a listing's entries on a few threads; the results are
// kept by the entries' host order. Joined at the latest when destroyed.
class AheadInspection {
public:
    AheadInspection(const EntryInspector& inspector, std::vector<EntryFacts>& facts, std::vector<uint8_t>& present)
        : inspector_(inspector), facts_(facts), present_(present) {}
    ~AheadInspection() { Wait(); }
    AheadInspection(const AheadInspection&) = delete;
    AheadInspection& operator=(const AheadInspection&) = delete;

    // The entries are copied: the caller may reorder its own meanwhile.
    void Start(const std::vector<ListingEntry>& entries, std::size_t hostCount) {
        facts_.assign(hostCount, EntryFacts{});
        present_.assign(hostCount, 0);
        work_.clear();
        for (const ListingEntry& entry : entries) work_.push_back({entry.HostName.data(), entry.Type, entry.Order});
        const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, MaxThreads);
        const std::size_t parts = std::min<std::size_t>(threads, work_.size() / EntriesPerThread + 1);
        const std::size_t share = (work_.size() + parts - 1) / parts;
        for (std::size_t from = 0; from < work_.size(); from += share) {
            const std::size_t to = std::min(work_.size(), from + share);
            try {
                workers_.emplace_back([this, from, to] { Inspect(from, to); });
            } catch (const std::system_error&) {
                Inspect(from, to);  // no thread to be had: this one does it
            }
        }
    }
    void Wait() {
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

private:
    struct Work {
        const char* Name;
        unsigned char Type;
        uint32_t Order;
    };
    void Inspect(std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const Work& work = work_[k];
            present_[work.Order] = inspector_.Inspect(work.Name, work.Type, facts_[work.Order]);
        }
    }

    const EntryInspector& inspector_;
    std::vector<EntryFacts>& facts_;
    std::vector<uint8_t>& present_;
    std::vector<Work> work_;
    std::vector<std::thread> workers_;
};

}  // namespace

FcbName FcbForm(std::string_view name) { return Form(name, false); }
FcbName FcbPattern(std::string_view pattern) { return Form(pattern, true); }

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::string VolumeLabelName(std::string_view label) {
    std::string name(label.substr(0, 8));
    if (label.size() > 8) {
        name += '.';
        name += label.substr(8, 3);
    }
    return name;
}

DirectorySearch::DirectorySearch(SearchSetup setup, const HostUser& user, const std::vector<dev_t>& pseudo)
    : setup_(std::move(setup)),
      pattern_(FcbPattern(setup_.Pattern)),
      inspector_(setup_.Directory.Get(), setup_.HostDirectory, user, pseudo) {}

DirectorySearch::~DirectorySearch() = default;

int DirectorySearch::Read() {
    auto listing = std::make_shared<DirectoryListing>();
    if (int error = ReadHostNames(setup_.Directory.Get(), *listing)) return error;
    const std::size_t hostCount = listing->Entries.size();
    const bool wantsEntries = setup_.Attribute != AttrVolume;
    const bool everyName = std::all_of(pattern_.begin(), pattern_.end(), [](char c) { return c == '?'; });

    AheadInspection ahead(inspector_, facts_, present_);
    // Every entry is wanted: looked at while the names are mapped.
    if (wantsEntries && everyName && hostCount >= InspectAhead) ahead.Start(listing->Entries, hostCount);
    AssignDosNames(*listing);
    if (wantsEntries) {
        std::vector<ListingEntry> matching;
        for (std::size_t i = 0; i < listing->Entries.size(); ++i) {
            if (FcbMatches(pattern_, FcbForm(listing->Entries[i].Dos.View()))) {
                matches_.push_back(static_cast<uint32_t>(i));
                if (!everyName) matching.push_back(listing->Entries[i]);
            }
        }
        if (!everyName && matching.size() >= InspectAhead) ahead.Start(matching, hostCount);
    }
    ahead.Wait();
    listing_ = std::move(listing);
    return 0;
}

void DirectorySearch::Offer(std::string_view name, const EntryFacts& facts, SearchRecord& record) {
    record.Attribute = facts.Attribute;
    record.Size = facts.Size;
    record.Name = std::string(name);
    clock_.Pack(facts.Modified, record.Date, record.Time);
}

int DirectorySearch::Next(SearchRecord& record) {
    if (!listing_) return DosNoMoreFiles;
    const bool root = setup_.ParentHostDirectory.empty();
    for (;;) {
        const std::size_t position = position_++;
        EntryFacts facts;
        if (position == 0) {
            if (!root || !(setup_.Attribute & AttrVolume) || setup_.Label.empty()) continue;
            const std::string name = VolumeLabelName(setup_.Label);
            if (!FcbMatches(pattern_, FcbForm(name))) continue;
            if (!inspector_.InspectDirectory(setup_.HostDirectory, facts)) continue;
            facts.Attribute = AttrVolume;
            Offer(name, facts, record);
            return 0;
        }
        if (position < FirstEntry) {
            if (root || !(setup_.Attribute & AttrDirectory)) continue;
            const char* name = position == 1 ? "." : "..";
            if (!FcbMatches(pattern_, FcbForm(name))) continue;
            const std::string& path = position == 1 ? setup_.HostDirectory : setup_.ParentHostDirectory;
            if (!inspector_.InspectDirectory(path, facts)) continue;
            Offer(name, facts, record);
            return 0;
        }
        const std::size_t match = position - FirstEntry;
        if (match >= matches_.size()) {
            position_ = position;  // stays at the end
            return DosNoMoreFiles;
        }
        const ListingEntry& entry = listing_->Entries[matches_[match]];
        if (facts_.empty()) {
            if (!inspector_.Inspect(entry.HostName.data(), entry.Type, facts)) continue;
        } else {
            if (!present_[entry.Order]) continue;
            facts = facts_[entry.Order];
        }
        if (!AttributeMatches(facts.Attribute, setup_.Attribute)) continue;
        Offer(entry.Dos.View(), facts, record);
        return 0;
    }
}
