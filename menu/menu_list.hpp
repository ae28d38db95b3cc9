#pragma once
// The entries of the menu: a singly linked list in display order that owns
// its records.
#include <memory>

#include "machine/bounded_string.hpp"

namespace velmoria {

struct MenuEntry {
    BoundedString<12> Name;
    char Kind = ' ';  // 'p' program, 'd' directory, ' ' the placeholder; any byte from a file
    BoundedString<60> Description;
    BoundedString<60> Parameters;
    BoundedString<30> Prompt;
    std::unique_ptr<MenuEntry> Next;

    MenuEntry() = default;
    // Releases the rest of the chain one by one, so a long list costs no stack.
    ~MenuEntry();
    MenuEntry(const MenuEntry&) = delete;
    MenuEntry& operator=(const MenuEntry&) = delete;
};

using MenuList = std::unique_ptr<MenuEntry>;

inline constexpr const char* PlaceholderDescription = "** THERE ARE NO EXECUTABLE FILES IN THIS DIRECTORY **";

// What a list without entries holds instead, so that every screen and key
// always has an entry to act on.
std::unique_ptr<MenuEntry> MakePlaceholderEntry();

// Appends at the end of a list being built; tail starts at the list itself.
MenuEntry& AppendEntry(std::unique_ptr<MenuEntry>*& tail);

// The k-th entry from the head (k from 1), or none past the end.
MenuEntry* EntryAt(const MenuList& list, int k);

}  // namespace velmoria
