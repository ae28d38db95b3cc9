#include "text_pages.hpp"

#include <algorithm>

#include "machine/cp437.hpp"

namespace velmoria {

void TextPages::Write(std::string_view bytes) {
    if (good_ && !write_(bytes)) good_ = false;
}

void TextPages::BeginPage(const PageSize&) {
    if (!firstPage_) Write("\f\n");
    firstPage_ = false;
    nextRow_ = 0;
}

void TextPages::Line(const PrintedLine& line) {
    // Across the line in the order of the paper, whatever order the cells
    // were struck in; a cell's column is where it stands at its own pitch,
    // but always after the cell before it, so that a line mixing pitches
    // loses nothing. A cell struck on the spot of another takes its column.
    sorted_.assign(line.Cells.begin(), line.Cells.end());
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const PrintedCell& a, const PrintedCell& b) { return a.Left < b.Left; });
    columns_.clear();
    int32_t lastColumn = -1;
    int32_t lastLeft = 0;
    int32_t lastRight = 0;
    for (const PrintedCell& cell : sorted_) {
        if (cell.Width <= 0) continue;
        int32_t column = std::max<int32_t>(0, (cell.Left - PrintSideMargin + cell.Width / 2) / cell.Width);
        if (lastColumn >= 0 && (cell.Left == lastLeft || cell.Left < lastRight)) {
            column = lastColumn;
        } else {
            column = std::max(column, lastColumn + 1);
        }
        lastColumn = column;
        lastLeft = cell.Left;
        lastRight = std::max(lastRight, cell.Left + cell.Width);
        if (cell.Byte == ' ') continue;
        if (columns_.size() <= static_cast<size_t>(column)) columns_.resize(column + 1, U' ');
        columns_[column] = Cp437(cell.Byte).Unicode;
    }
    text_.clear();
    for (; nextRow_ < line.Row; ++nextRow_) text_ += '\n';
    for (char32_t c : columns_) AppendUtf8(text_, c);
    text_ += '\n';
    nextRow_ = line.Row + 1;
    Write(text_);
}

void TextPages::EndPage() {}

}  // namespace velmoria
