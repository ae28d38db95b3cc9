#pragma once
// The drive and directory prompts that choose the listed directory.
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct DescribeProgram;

// Sets the drive letter, ListPath and SearchPattern.
void AskDirectory(DescribeProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
