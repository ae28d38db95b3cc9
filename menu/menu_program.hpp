#pragma once
// The state of the menu program and its main loop.
#include <cstdint>
#include <string>

#include "bounded_string.hpp"
#include "colour_set.hpp"
#include "command_runner.hpp"
#include "console.hpp"
#include "dos_memory.hpp"
#include "dos_services.hpp"
#include "grid_layout.hpp"
#include "menu_list.hpp"

struct MenuProgram {
    MenuProgram(Console& console, DosServices& dos) : Con(console), Dos(dos) {}

    Console& Con;
    DosServices& Dos;
    ColourSet Colours = DefaultColours();
    CommandRunner Runner;

    uint16_t SavedCursorShape = 0x0607;
    // Always ends in a backslash. Kept whole: a path cut short can name a
    // parent directory, whose help file F1 would then show as this one's.
    std::string HomeDirectory;

    int SelectedColumn = 1;
    int SelectedRow = 1;
    // The entry last drawn highlighted: the one Enter acts on. Cleared
    // whenever the entries it could refer to are released.
    MenuEntry* SelectedEntry = nullptr;

    uint8_t MenuKey = 0;
    int PreviousColumn = 1;
    int PreviousRow = 1;

    MenuList List;
    int EntryCount = 0;
    BoundedString<60> DiskName;
    BoundedString<60> CurrentPath;
    int32_t FreeKilobytes = 0;
    GridLayout Layout;

    // Why the last read of the directory's MENU.SYS passed it over: said on
    // row 25 once the menu is drawn, until the next key.
    DistrustReason IgnoredMenuFile = DistrustReason::None;

    BoundedString<20> LastTimeText;
    BoundedString<10> DateText;
};

// The whole program: start-up, the main loop and the end (exit code 0).
int RunMenuProgram(Console& console, DosServices& dos, DosMemory& memory);

// The main loop; returns when the program is to end (F10, or ESC where the
// parent directory cannot be entered).
void RunMenu(MenuProgram& program);

#include "field_editor.hpp"

// The field editor as the menu uses it: the normal cursor while editing,
// at most limit characters typed.
EditOptions MenuFieldOptions(const MenuProgram& program, int limit);
