#pragma once
// The list screen: ten files to a page with their descriptions, and its keys.
#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "screen/description_page.hpp"

struct DescribeProgram;

int PageCount(const DescribeProgram& program);
// Draws the page of the current page number. Each colour is made TextColour
// before its text and stays so, so the next clear uses the last one set.
void DrawFilePage(const DescribeProgram& program, Console& console);
// Draws page 1 and handles keys until the user leaves the program.
void FileListLoop(DescribeProgram& program, Console& console, DosServices& dos);
