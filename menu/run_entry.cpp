#include "run_entry.hpp"

#include <string>

#include "directory_change.hpp"
#include "menu_program.hpp"

void RunSelectedEntry(MenuProgram& program) {
    MenuEntry* entry = program.SelectedEntry;
    if (entry == nullptr) return;
    if (entry->Kind == 'd') {
        // The entry goes with the list that entering the directory replaces.
        const std::string name = entry->Name.str();
        EnterDirectory(program, name);
    }
}
