#pragma once
// The list screen: ten files to a page with their descriptions, and its keys.
#include "console.hpp"
#include "description_page.hpp"
#include "dos_services.hpp"

struct DescribeProgram;

inline constexpr int FilesPerPage = DescribedEntriesPerPage;

int PageCount(const DescribeProgram& program);
// Screen row of the k-th file of a page (k from 1).
constexpr int FileRow(int k) { return DescribedEntryRow(k); }

// Draws the page of the current page number. Each colour is made TextColour
// before its text and stays so, so the next clear uses the last one set.
void DrawFilePage(const DescribeProgram& program, Console& console);
// Draws page 1 and handles keys until the user leaves the program.
void FileListLoop(DescribeProgram& program, Console& console, DosServices& dos);
