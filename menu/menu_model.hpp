#pragma once
// What the menu shows of the current directory: its entries, the names on
// its screens and where the entries stand on the grid. The screens draw it
// and the keys change it; it knows neither.
#include <cstdint>

#include "grid_layout.hpp"
#include "machine/bounded_string.hpp"
#include "machine/dos_services.hpp"
#include "machine/text_file.hpp"
#include "menu_list.hpp"

namespace velmoria {

struct MenuModel {
    // Never empty once read: the placeholder stands in for no entries.
    MenuList List;
    // The first line of MENU.SYS; the menu screen puts the path there when
    // it is empty or a blank.
    BoundedString<60> DiskName;
    BoundedString<60> CurrentPath;
    int64_t FreeKilobytes = 0;
    // Laid out for EntryCount(model).
    GridLayout Layout;
    // How the MENU.SYS read was written, so that a save keeps it.
    TextForm Form;
    // The directory's MENU.SYS as the list was read from it (or passed over,
    // or not there), and as saved since.
    FileStamp MenuFile;
};

inline int EntryCount(const MenuModel& model) { return model.List.Count(); }

// The entry at a grid position, or none.
const MenuEntry* EntryAtPosition(const MenuModel& model, int column, int row);

// Unlinks and releases entry; a list left empty gets the placeholder. The
// grid is laid out again.
void DeleteEntry(MenuModel& model, MenuEntry& entry);

}  // namespace velmoria
