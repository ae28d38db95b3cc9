#include "screen/description_page.hpp"

#include <string>

#include "machine/cp437_glyphs.hpp"
#include "screen/screen_writer.hpp"

namespace velmoria {

void WriteSeparatorLine(Console& console) {
    static const std::string line(78, Glyph::DoubleHorizontal);
    console.WriteLine(line);
}

void DrawDescribedEntry(Console& console, const ColourSet& colours, int k, std::string_view name,
                        std::string_view paddedDescription) {
    console.SetTextColour(colours.KeyLabelColour);
    console.Write("F");
    console.WriteNumber(k, 2);
    console.Write(" ");
    console.SetTextColour(colours.NameColour);
    WriteGlyphsRight(console, name, 12);
    console.Write("  ");
    console.SetTextColour(colours.BodyColour);
    WriteGlyphs(console, paddedDescription);
    console.LineEnd();
    WriteSeparatorLine(console);
}

void DrawPageLegend(Console& console, const ColourSet& colours, int shown, int page, int pageCount) {
    console.MoveCursor(1, 25);
    console.SetTextColour(colours.LegendColour);
    console.Write("Press ");
    console.SetTextColour(colours.LegendKeyColour);
    console.Write("F1");
    console.SetTextColour(colours.LegendColour);
    console.Write(" to ");
    console.SetTextColour(colours.LegendKeyColour);
    console.Write("F");
    console.WriteNumber(shown, 2);
    console.SetTextColour(colours.LegendColour);
    console.Write(" to select file. Press PgUp or PgDn To Page,ESC To QUIT.");
    console.MoveCursor(32, 24);
    console.Write("Page#");
    console.WriteNumber(page);
    console.Write(" of ");
    console.WriteNumber(pageCount);
    console.LineEnd();
}

}  // namespace velmoria
