#pragma once
// The list screen: ten files to a page with their descriptions, and its keys.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "screen/description_page.hpp"

namespace velmoria {

struct DescribeProgram;

int PageCount(const DescribeProgram& program);
// Draws page 1 and handles keys until the user leaves the program.
void FileListLoop(DescribeProgram& program, Console& console, DosServices& dos);

}  // namespace velmoria
