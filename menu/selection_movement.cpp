#include "selection_movement.hpp"

#include "machine/pc_keys.hpp"

namespace velmoria {

void MoveSelection(uint8_t scanCode, const GridLayout& layout, int& column, int& row) {
    const int top = layout.TopMargin;
    const int rows = layout.RowsPerColumn;
    const int columns = layout.ColumnCount;
    const int lastRow = layout.LastRow;
    switch (scanCode) {
        case PcScan::Home:
            column = 1;
            row = top + 1;
            break;
        case PcScan::End:
            column = columns;
            row = lastRow;
            break;
        case PcScan::Left:
            if (column > 1) {
                --column;
            } else {
                column = columns;
                if (row > lastRow) row = lastRow;
            }
            break;
        case PcScan::Right:
            if (column < columns) {
                ++column;
                if (column == columns && row > lastRow) row = lastRow;
            } else {
                column = 1;
            }
            break;
        case PcScan::Up:
            if (row > top + 1) {
                --row;
            } else if (column > 1) {
                --column;
                row = top + rows;
            } else {
                column = columns;
                row = lastRow;
            }
            break;
        case PcScan::Down:
            if (row < top + rows) {
                ++row;
                if (column == columns && row > lastRow) {
                    column = 1;
                    row = top + 1;
                }
            } else {
                column = column < columns ? column + 1 : 1;
                row = top + 1;
            }
            break;
        default: break;
    }
}

}  // namespace velmoria
