#include "menu_list.hpp"

namespace velmoria {

std::unique_ptr<MenuEntry> MakePlaceholderEntry() {
    auto entry = std::make_unique<MenuEntry>();
    entry->Kind = ' ';
    entry->Description = PlaceholderDescription;
    return entry;
}

MenuEntry* EntryAt(const MenuList& list, int k) { return list.At(k); }

}  // namespace velmoria
