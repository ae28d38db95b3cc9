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

// The print head cannot reach the outer quarter inch of either side: an
// 80-column printer prints 8 inches on 8.5-inch paper. Column 1 starts here.
constexpr int32_t PrintSideMargin = StepsPerInchAcross / 4;

struct PageSize {
    int32_t Width = 0;   // 1/360 inch
    int32_t Height = 0;  // 1/216 inch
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
