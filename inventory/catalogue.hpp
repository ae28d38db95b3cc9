#pragma once
// One complete catalogue of a drive on the printer: codes, frame, header,
// the walk of the disk, filler lines and the closing codes.
#include <string_view>

#include "inventory_program.hpp"

// Catalogues shorter than this many lines (both borders included) are
// filled up with empty lines.
constexpr int ShortestCatalogue = 38;

// One whole line inside the frame: written with its line end and counted.
void PrintFrameLine(InventoryProgram& program, std::string_view line);

// driveNumber: 1 = A. title: at most 52 characters, already upper case.
void PrintCatalogue(InventoryProgram& program, char driveLetter, int driveNumber, std::string_view title);
