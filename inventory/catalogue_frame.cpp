#include "catalogue_frame.hpp"

#include <algorithm>

#include "screen/number_field.hpp"

namespace velmoria {

namespace {

constexpr int InnerWidth = FrameWidth - 2;

void AppendLeft(std::string& line, std::string_view text, std::size_t width) {
    line.append(text);
    if (text.size() < width) line.append(width - text.size(), ' ');
}

void AppendRight(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line.append(text);
}

// The bar, the text and blanks up to the closing bar in column 89.
std::string FramedLine(std::string_view text) {
    std::string line = "|";
    AppendLeft(line, text, InnerWidth);
    line += '|';
    return line;
}

}  // namespace

std::string BorderLine() { return "+" + std::string(InnerWidth, '-') + "+"; }

std::string TitleLine(std::string_view title, long long freeK, std::string_view label) {
    std::string line = "|  ";
    AppendLeft(line, title, TitleWidth);
    // The unit's letter stands where the K of "K Free" is.
    line += NumberInField(freeK < 0 ? 0 : static_cast<uint64_t>(freeK), 7, 'K');
    line += " Free   VOL ";
    AppendRight(line, label, 12);
    line += "  |";
    return line;
}

std::string DateLine(const DosDate& date) {
    std::string text;
    AppendRight(text, std::to_string(date.Day), 2);
    text += '/';
    AppendRight(text, std::to_string(date.Month), 2);
    text += '/';
    AppendRight(text, std::to_string(date.Year), 4);
    std::string line = "|" + std::string(75, ' ');
    line += text;
    line += "  |";
    return line;
}

std::string EmptyLine() { return FramedLine({}); }

std::string DisplayPath(std::string_view path) {
    path = path.substr(0, 70);
    return std::string(path.substr(std::min<std::size_t>(3, path.size())));
}

std::string HeadingLine(std::string_view path) { return FramedLine("  " + DisplayPath(path)); }

void AppendFileCell(std::string& row, std::string_view name, uint64_t size) {
    AppendLeft(row, name, 12);
    row += NumberInField(size, 7);
    row += "  ";
}

void AppendEmptyCell(std::string& row) { row.append(21, ' '); }

}  // namespace velmoria
