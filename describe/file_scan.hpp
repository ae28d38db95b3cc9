#pragma once
// The scan of the listed directory that builds describe's file list.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

// Ordinary, read-only, hidden and archive files; no directories, system
// files or volume label.
inline constexpr uint8_t ScanAttribute = AttrHidden | AttrArchive;

struct DescribeProgram;
// Builds the file list and the free kilobytes; a directory DOS cannot find
// or read ends the program with "Cannot read directory".
void ScanFiles(DescribeProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
