#pragma once
// What the printer puts on paper, as its back ends receive it: pages, the
// lines on them and the character cells of each line. Positions are in the
// printer's own steps, 1/360 inch across and 1/216 inch down, measured from
// the page's left and top edges, so that every pitch and line spacing the
// printer knows is a whole number of steps.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace velmoria {

constexpr int32_t StepsPerInchAcross = 360;
constexpr int32_t StepsPerInchDown = 216;

// The print head cannot reach the outer quarter inch of either side of the
// printer's 8.5-inch paper: its line is 8 inches, 80 columns at 10 characters
// an inch. Column 1 starts here, whatever sheet the page is printed on later.
constexpr int32_t PrintSideMargin = StepsPerInchAcross / 4;
constexpr int32_t PrintLineWidth = 8 * StepsPerInchAcross;
constexpr int32_t PrinterPaperWidth = PrintLineWidth + 2 * PrintSideMargin;

// The height of a struck line below the top of the head: nine pins 1/72
// inch apart. A line whose head would reach past its page's end is struck
// at the top of the next page instead, so that no line is ever cut.
constexpr int32_t PrintHeadHeight = StepsPerInchDown / 8;

// A form of the printer: its paper's width, and the page length in force
// when the page was begun.
struct PageSize {
    int32_t Width = 0;   // 1/360 inch
    int32_t Height = 0;  // 1/216 inch
};

// A sheet of today's paper, which a page is printed on: in points, 1/72 inch.
struct SheetSize {
    double Width = 0;
    double Height = 0;
};

// The print modes a character was struck in.
struct CellStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // Stretched to twice its pitch, as the printer does it.
    bool DoubleWidth = false;
    bool operator==(const CellStyle&) const = default;
};

struct PrintedCell {
    int32_t Left = 0;   // the cell's left edge
    int32_t Width = 0;  // the pitch it was struck at
    uint8_t Byte = 0;   // code page 437, 20h-FFh
    CellStyle Style;
};

struct PrintedLine {
    int32_t Top = 0;  // the top of the print head when the line was struck
    // Line feeds since the top of the page: the row a text rendering puts it on.
    int32_t Row = 0;
    // In the order struck; a cell struck over another stays beside it.
    std::vector<PrintedCell> Cells;
};

// A back end. Pages come one after another, each begun before its lines;
// a page is ended before the next begins and at the end of the input.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void BeginPage(const PageSize& size) = 0;
    virtual void Line(const PrintedLine& line) = 0;
    virtual void EndPage() = 0;
};

// Where a back end's bytes go; false when they could not be written.
using WriteBytes = std::function<bool(std::string_view)>;

}  // namespace velmoria
