#include "grid_layout.hpp"

#include "screen/description_page.hpp"

namespace velmoria {

namespace {
int DivideRoundingUp(int n, int d) { return n / d + (n % d != 0 ? 1 : 0); }
}  // namespace

void ComputeGridLayout(int entryCount, GridLayout& layout) {
    const int n = entryCount < 1 ? 1 : entryCount;
    layout.ColumnCount = DivideRoundingUp(n, 20);
    layout.PageCount = DivideRoundingUp(n, DescribedEntriesPerPage);
    layout.ColumnWidth = 80 / layout.ColumnCount;
    layout.RowsPerColumn = DivideRoundingUp(n, layout.ColumnCount);
    layout.TopMargin = (20 - layout.RowsPerColumn) / 2;
    const int rest = n % layout.RowsPerColumn;
    layout.LastRow = (rest == 0 ? layout.RowsPerColumn : rest) + layout.TopMargin;
    layout.CurrentPage = 1;
}

ScreenPosition CellScreenPosition(const GridLayout& layout, int column, int row) {
    const int spare = layout.ColumnWidth - 31;
    const int start = (column - 1) * layout.ColumnWidth + 3;
    return ScreenPosition{spare < 0 ? start : start + spare / 2, row + 3};
}

}  // namespace velmoria
