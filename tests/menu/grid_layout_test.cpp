#include "grid_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "machine/pc_keys.hpp"
#include "selection_movement.hpp"

using namespace velmoria;

namespace {

struct LayoutCase {
    int entries;
    int columns, width, rows, top, last, pages;
    int firstScreenRow, lastScreenRow;
    std::vector<int> screenColumns;
};

TEST(GridLayout, TypicalLayouts) {
    const LayoutCase cases[] = {
        {1, 1, 80, 1, 9, 10, 1, 13, 13, {27}},
        {10, 1, 80, 10, 5, 15, 1, 9, 18, {27}},
        {11, 1, 80, 11, 4, 15, 2, 8, 18, {27}},
        {20, 1, 80, 20, 0, 20, 2, 4, 23, {27}},
        {21, 2, 40, 11, 4, 14, 3, 8, 18, {7, 47}},
        {25, 2, 40, 13, 3, 15, 3, 7, 19, {7, 47}},
        {41, 3, 26, 14, 3, 16, 5, 7, 20, {3, 29, 55}},
        {61, 4, 20, 16, 2, 15, 7, 6, 21, {3, 23, 43, 63}},
        {100, 5, 16, 20, 0, 20, 10, 4, 23, {3, 19, 35, 51, 67}},
        {1601, 81, 0, 20, 0, 1, 161, 4, 23, {3, 3}},
    };
    for (const auto& c : cases) {
        GridLayout layout;
        layout.CurrentPage = 4;
        ComputeGridLayout(c.entries, layout);
        EXPECT_EQ(layout.ColumnCount, c.columns) << c.entries;
        EXPECT_EQ(layout.ColumnWidth, c.width) << c.entries;
        EXPECT_EQ(layout.RowsPerColumn, c.rows) << c.entries;
        EXPECT_EQ(layout.TopMargin, c.top) << c.entries;
        EXPECT_EQ(layout.LastRow, c.last) << c.entries;
        EXPECT_EQ(layout.PageCount, c.pages) << c.entries;
        EXPECT_EQ(layout.CurrentPage, 1) << c.entries;
        EXPECT_EQ(CellScreenPosition(layout, 1, c.top + 1).Row, c.firstScreenRow) << c.entries;
        EXPECT_EQ(CellScreenPosition(layout, 1, c.top + c.rows).Row, c.lastScreenRow) << c.entries;
        for (std::size_t i = 0; i < c.screenColumns.size(); ++i)
            EXPECT_EQ(CellScreenPosition(layout, static_cast<int>(i) + 1, c.top + 1).Column, c.screenColumns[i])
                << c.entries << " column " << i + 1;
    }
}

struct MoveCase {
    const char* name;
    int entries;
    uint8_t key;
    int column, row;      // before
    int toColumn, toRow;  // after
};

TEST(SelectionMovement, Rules) {
    const MoveCase cases[] = {
        // 25 entries: columns of 13 and 12, T = 3, L = 15.
        {"up on the first entry wraps to the last", 25, PcScan::Up, 1, 4, 2, 15},
        {"down on the last entry wraps to the first", 25, PcScan::Down, 2, 15, 1, 4},
        {"right into the shorter column", 25, PcScan::Right, 1, 16, 2, 15},
        {"left from the first column", 25, PcScan::Left, 1, 16, 2, 15},
        {"down at a column's foot", 25, PcScan::Down, 1, 16, 2, 4},
        {"up at a column's head", 25, PcScan::Up, 2, 4, 1, 16},
        {"right from the last column keeps the row", 25, PcScan::Right, 2, 10, 1, 10},
        {"left keeps the row when it exists", 25, PcScan::Left, 2, 10, 1, 10},
        {"home", 25, PcScan::Home, 2, 10, 1, 4},
        {"end", 25, PcScan::End, 1, 5, 2, 15},
        {"plain down", 25, PcScan::Down, 1, 5, 1, 6},
        {"other keys do nothing", 25, PcScan::PageUp, 1, 5, 1, 5},
        // 40 entries: two full columns (the last column ends at the foot).
        {"down at the foot of a full last column", 40, PcScan::Down, 2, 20, 1, 1},
        {"right from full column keeps the row", 40, PcScan::Right, 1, 20, 2, 20},
        {"up from the first wraps to the full end", 40, PcScan::Up, 1, 1, 2, 20},
    };
    for (const auto& c : cases) {
        GridLayout layout;
        ComputeGridLayout(c.entries, layout);
        int column = c.column, row = c.row;
        MoveSelection(c.key, layout, column, row);
        EXPECT_EQ(column, c.toColumn) << c.name;
        EXPECT_EQ(row, c.toRow) << c.name;
    }
}

TEST(SelectionMovement, OneEntryNeverMoves) {
    GridLayout layout;
    ComputeGridLayout(1, layout);
    for (uint8_t key : {PcScan::Home, PcScan::Up, PcScan::Left, PcScan::Right, PcScan::End, PcScan::Down}) {
        int column = 1, row = layout.TopMargin + 1;
        MoveSelection(key, layout, column, row);
        EXPECT_EQ(column, 1) << int(key);
        EXPECT_EQ(row, 10) << int(key);
    }
}

}  // namespace
