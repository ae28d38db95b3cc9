#include "dos_search.hpp"

namespace {

constexpr std::size_t FirstEntry = 3;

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

void DirectorySearch::Offer(std::string_view name, const EntryFacts& facts, SearchRecord& record) const {
    record.Attribute = facts.Attribute;
    record.Size = facts.Size;
    record.Name = std::string(name);
    PackDosDateTime(facts.Modified, record.Date, record.Time);
}

int DirectorySearch::Next(SearchRecord& record) {
    const bool root = setup_.ParentHostDirectory.empty();
    const bool labelOnly = setup_.Attribute == AttrVolume;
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
        if (labelOnly) return DosNoMoreFiles;
        if (position < FirstEntry) {
            if (root || !(setup_.Attribute & AttrDirectory)) continue;
            const char* name = position == 1 ? "." : "..";
            if (!FcbMatches(pattern_, FcbForm(name))) continue;
            const std::string& path = position == 1 ? setup_.HostDirectory : setup_.ParentHostDirectory;
            if (!inspector_.InspectDirectory(path, facts)) continue;
            Offer(name, facts, record);
            return 0;
        }
        const std::size_t index = position - FirstEntry;
        if (index >= setup_.Listing->Entries.size()) {
            position_ = position;  // stays at the end
            return DosNoMoreFiles;
        }
        const ListingEntry& entry = setup_.Listing->Entries[index];
        if (!FcbMatches(pattern_, FcbForm(entry.DosName))) continue;
        if (!inspector_.Inspect(entry.HostName, entry.Type, facts)) continue;
        if (!AttributeMatches(facts.Attribute, setup_.Attribute)) continue;
        Offer(entry.DosName, facts, record);
        return 0;
    }
}
