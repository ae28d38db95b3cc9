#include "menu_list.hpp"

namespace velmoria {

MenuEntry::~MenuEntry() {
    std::unique_ptr<MenuEntry> rest = std::move(Next);
    while (rest) rest = std::move(rest->Next);
}

std::unique_ptr<MenuEntry> MakePlaceholderEntry() {
    auto entry = std::make_unique<MenuEntry>();
    entry->Kind = ' ';
    entry->Description = PlaceholderDescription;
    return entry;
}

MenuEntry& AppendEntry(std::unique_ptr<MenuEntry>*& tail) {
    *tail = std::make_unique<MenuEntry>();
    MenuEntry& entry = **tail;
    tail = &entry.Next;
    return entry;
}

MenuEntry* EntryAt(const MenuList& list, int k) {
    MenuEntry* entry = list.get();
    for (int i = 1; entry != nullptr && i < k; ++i) entry = entry->Next.get();
    return k < 1 ? nullptr : entry;
}

}  // namespace velmoria
