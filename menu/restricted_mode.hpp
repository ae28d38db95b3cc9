#pragma once
// The restricted menu, a login shell for an account that may only run what
// its administrator listed: which directories it trusts, and what it refuses
// of what the user types.
#include <string>
#include <string_view>

#include "machine/dos_services.hpp"

namespace velmoria {

// Row 25 after F3, F4 or F8, until the next key.
inline constexpr std::string_view NotInRestrictedMenu = "Not available in a restricted menu";
// Row 25 when typed parameters hold what the interpreter would act on.
inline constexpr std::string_view RefusedParametersNotice = "Parameters with <, > or | are not accepted here";

// Why the directory a DOS path names may not be shown: it, its MENU.SYS or
// a program that MENU.SYS lists can be changed by the user, or there is no
// MENU.SYS to take the list from. "" when it may.
std::string RestrictedDirectoryRefusal(DosServices& dos, const std::string& directory);

// A refusal as row 25 has room for it: a long path loses its front, where
// the folders every path shares are.
std::string RowNotice(std::string refusal);

// Typed parameters reach the program as plain words only.
bool ParametersRefused(std::string_view typed);

}  // namespace velmoria
