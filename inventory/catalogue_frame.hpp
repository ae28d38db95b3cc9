#pragma once
// The lines of a printed catalogue and the printer codes around it. Every
// line is 89 columns wide: a number too wide for its field is written in a
// larger unit (number_field.hpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos_services.hpp"

namespace velmoria {

// Dot-matrix printer codes, each sent as one line: condensed print and 1/8-inch spacing
// before a catalogue; a form feed after it, then normal print and 1/6 inch.
constexpr std::string_view OpeningCodes = "\x0F\x1B\x30";
constexpr std::string_view FormFeedCode = "\x0C";
constexpr std::string_view ClosingCodes = "\x12\x1B\x32";

constexpr int FrameWidth = 89;
constexpr int TitleWidth = 52;
constexpr int FilesPerRow = 4;

std::string BorderLine();
std::string TitleLine(std::string_view title, long long freeK, std::string_view label);
std::string DateLine(const DosDate& date);
std::string EmptyLine();

// A directory's path from the root, as its heading shows it: "C:\GAMES\CHESS"
// gives "GAMES\CHESS" (the path cut to 70 characters, less drive and "\").
std::string DisplayPath(std::string_view path);
std::string HeadingLine(std::string_view path);

// A file row is FileRowStart, four cells (a file's or an empty one) and FileRowEnd.
constexpr std::string_view FileRowStart = "|   ";
constexpr std::string_view FileRowEnd = "|";
void AppendFileCell(std::string& row, std::string_view name, uint64_t size);
void AppendEmptyCell(std::string& row);

}  // namespace velmoria
