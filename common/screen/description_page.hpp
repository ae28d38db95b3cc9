#pragma once
// The page of described entries that menu's description editor and
// describe's file list share: two rows an entry below each program's own
// header, the legend of the F keys on row 25 and the page number on row 24.
// Each colour is made TextColour before its text and stays so afterwards,
// so the next clear of the screen uses the last one set.
#include <string_view>

#include "machine/console.hpp"
#include "screen/colour_set.hpp"

namespace velmoria {

// Ten entries a page; entry k (1-10) stands on row 2k+2, its separator
// line below it.
inline constexpr int DescribedEntriesPerPage = 10;
constexpr int DescribedEntryRow(int k) { return 2 * k + 2; }

// 78 double horizontal lines, then a line end, in the current TextColour.
void WriteSeparatorLine(Console& console);

// Entry k of the page at the cursor: key label, name and the description as
// the program pads it, then the separator line. Ends in BodyColour. Name and
// description come from files, so they are drawn as glyphs (WriteGlyphs).
void DrawDescribedEntry(Console& console, const ColourSet& colours, int k, std::string_view name,
                        std::string_view paddedDescription);

// "Press F1 to Fnn ..." on row 25 for a page of `shown` entries, then
// "Page#n of m" on row 24, which leaves the cursor at row 25, column 1 in
// LegendColour.
void DrawPageLegend(Console& console, const ColourSet& colours, int shown, int page, int pageCount);

}  // namespace velmoria
