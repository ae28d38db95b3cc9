#pragma once
// F4 (and F3 after the rescan): the entries ten to a page, where the
// description, label and parameters of each are edited or the entry is
// deleted, and the list is saved to MENU.SYS.
struct MenuProgram;
struct MenuEntry;

void EditDescriptions(MenuProgram& program);
// Unlinks and releases entry; a list left empty gets the placeholder. The
// grid is laid out again.
void DeleteEntry(MenuProgram& program, MenuEntry& entry);
