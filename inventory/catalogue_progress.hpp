#pragma once
// The progress line of a long catalogue: a catalogue of a whole disk takes
// minutes, and the title prompt alone does not tell a running walk from a
// hung one. Once a catalogue has run for a second, the line below the title
// prompt shows what is done and where the walk is; it is erased when the
// catalogue ends, so a short catalogue never shows it and every screen after
// a catalogue is the one it would be without it.
#include <array>
#include <cstdint>
#include <string_view>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct CatalogueProgress {
    long long Directories = 0;
    long long Files = 0;
    // In hundredths of a second, the clock's unit. Time counts only the
    // clock's steps forward, so a clock set back (by hand, or out of summer
    // time) neither holds the line nor floods it.
    long long LastReading = 0;
    long long Elapsed = 0;
    long long ShownAt = 0;
    // The row the line stands on, 0 while it is not shown; the cells it
    // covers and those it drew.
    int Row = 0;
    std::array<Cell, ScreenColumns> Covered{};
    std::array<Cell, ScreenColumns> Drawn{};
};

// The catalogue starts at the reading of the clock it prints the date of.
CatalogueProgress StartCatalogueProgress(const DosDateTime& start);

// The walk has read the directory at path (a DOS path, "C:" for the root)
// and found files in it; lines: frame lines printed so far.
void NoteDirectoryRead(CatalogueProgress& progress, Console& display, DosServices& dos, std::string_view path,
                       std::size_t files, long long lines);

// Puts back what the line covered. Text written over it since (the "^C" of
// a break) stays, also where it scrolled the line up.
void EraseCatalogueProgress(CatalogueProgress& progress, Console& display);

}  // namespace velmoria
