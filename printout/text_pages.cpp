#include "text_pages.hpp"

#include "cp437.hpp"

void TextPages::Write(std::string_view bytes) {
    if (good_ && !write_(bytes)) good_ = false;
}

void TextPages::BeginPage(const PageSize&) {
    if (!firstPage_) Write("\f\n");
    firstPage_ = false;
    nextRow_ = 0;
}

void TextPages::Line(const PrintedLine& line) {
    columns_.clear();
    for (const PrintedCell& cell : line.Cells) {
        if (cell.Byte == ' ' || cell.Width <= 0) continue;
        const int32_t column = (cell.Left - PrintSideMargin + cell.Width / 2) / cell.Width;
        if (column < 0) continue;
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
