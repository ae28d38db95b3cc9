#pragma once
// INFO.DIR: the disk name on line 1, then a name line and a description
// line per file, kept in the listed directory itself.
#include "console.hpp"
#include "dos_services.hpp"

struct DescribeProgram;

inline constexpr const char* InfoFileName = "INFO.DIR";

// Fills DiskName and the descriptions of the listed files the file names;
// without a readable file everything keeps its default.
void ReadInfoFile(DescribeProgram& program, DosServices& dos);
// Saves DiskName and the whole list, asking for the disk name while it is
// still the single blank.
void WriteInfoFile(DescribeProgram& program, Console& console, DosServices& dos);
