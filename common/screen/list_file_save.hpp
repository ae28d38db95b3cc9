#pragma once
// Saving a program's list file (menu's entries, describe's descriptions)
// and the row-25 prompt for the disk's name that comes with it.
#include <functional>
#include <string>
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "machine/text_file.hpp"
#include "screen/field_editor.hpp"

namespace velmoria {

// The name is edited in place.
void AskDiskName(Console& console, std::string& name, const EditOptions& options);

// Creates the file anew (stamped, so a file changed since it was read is
// kept aside) and writes the list with write. beforeWriting runs once it is
// created, to ask for what the list still lacks. A file that cannot be
// created ends the program with the run-time error, the list first written
// to what was opened, so the user finds it again.
void SaveListFile(DosServices& dos, std::string_view name, bool trusted, FileStamp& stamp,
                  const std::function<void()>& beforeWriting, const std::function<void(TextFile&)>& write);

}  // namespace velmoria
