#pragma once
// INFO.DIR: the disk name on line 1, then a name line and a description
// line per file. Read and written on any text stream: opening the file and
// asking for the disk name are the callers' part.
#include <string_view>

#include "file_list.hpp"
#include "machine/bounded_string.hpp"
#include "machine/text_file.hpp"

namespace velmoria {

inline constexpr const char* InfoFileName = "INFO.DIR";

// The disk name until INFO.DIR gives one; a save asks for a name instead.
inline constexpr std::string_view BlankDiskName = " ";

// Returns the disk name, and the file's form (TextFile::ReadInItsForm) in
// form. Each listed file that a pair names takes that pair's description,
// the later of two pairs for one name winning; the other files keep theirs.
// Names are compared byte for byte, as code page 437.
BoundedString<60> ParseInfoFile(TextFile& file, FileList& files, TextForm& form);

// The disk name, then the name and description of every listed file in
// list order, in form. Closing (and so committing) the file is the caller's.
void WriteInfoFile(std::string_view diskName, const FileList& files, const TextForm& form, TextFile& file);

}  // namespace velmoria
