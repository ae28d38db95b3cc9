#pragma once
// The listed directory's INFO.DIR on the disk: read at start, saved when
// the user asks.
#include <string>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct DescribeProgram;

// Fills DiskName and the descriptions of the listed files from the file;
// without a readable file everything keeps its default.
void LoadInfoFile(DescribeProgram& program, DosServices& dos);
// Creates the file (a failure ends the program there, the list kept where
// the report's second line says), asks for the disk name while it is still
// the single blank, then saves DiskName and the whole list. An INFO.DIR
// the descriptions were not read from (unreadable, or changed since) is
// kept as INFO.BAK first, and program.Notice says so.
void SaveInfoFile(DescribeProgram& program, Console& console, DosServices& dos);
// That notice; "" when the save kept nothing.
std::string KeptInfoFileNotice(FileStamp::Backup kept);

}  // namespace velmoria
