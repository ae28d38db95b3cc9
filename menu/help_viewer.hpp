#pragma once
// F1: the help text "@dir.hlp" of the home directory, a page at a time
// inside the menu frame.
#include <string_view>

namespace velmoria {

struct MenuProgram;

inline constexpr const char* HelpFileName = "@dir.hlp";

void ShowHelp(MenuProgram& program);

}  // namespace velmoria
