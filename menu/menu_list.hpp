#pragma once
// The entries of the menu, in display order.
#include <memory>

#include "machine/bounded_string.hpp"
#include "machine/owning_list.hpp"

namespace velmoria {

struct MenuEntry {
    BoundedString<12> Name;
    char Kind = ' ';  // 'p' program, 'd' directory, ' ' the placeholder; any byte from a file
    BoundedString<60> Description;
    BoundedString<60> Parameters;
    BoundedString<30> Prompt;
    std::unique_ptr<MenuEntry> Next;
};

using MenuList = OwningList<MenuEntry>;

inline constexpr const char* PlaceholderDescription = "** THERE ARE NO EXECUTABLE FILES IN THIS DIRECTORY **";

// What a list without entries holds instead, so that every screen and key
// always has an entry to act on.
std::unique_ptr<MenuEntry> MakePlaceholderEntry();

// The k-th entry from the head (k from 1), or none past the end.
MenuEntry* EntryAt(const MenuList& list, int k);

}  // namespace velmoria
