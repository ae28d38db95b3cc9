#pragma once
// Where the entries of the menu stand: columns of at most 20 entries filled
// top to bottom, and the ten-entry pages of the description editor.
#include <cstdint>

namespace velmoria {

struct GridLayout {
    int ColumnCount = 1;
    int ColumnWidth = 80;
    int RowsPerColumn = 1;
    int TopMargin = 9;
    int LastRow = 10;
    int PageCount = 1;
    int CurrentPage = 1;
};

// entryCount is at least 1: the list always holds an entry.
void ComputeGridLayout(int entryCount, GridLayout& layout);

struct ScreenPosition {
    int Column = 1;
    int Row = 1;
};

// The screen cell where the cell of grid position (column, row) starts.
ScreenPosition CellScreenPosition(const GridLayout& layout, int column, int row);

}  // namespace velmoria
