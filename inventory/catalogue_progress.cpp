#include "catalogue_progress.hpp"

#include <algorithm>
#include <string>

namespace velmoria {

namespace {

// In hundredths of a second, the clock's unit.
constexpr long long ProgressDelay = 100;
constexpr long long ProgressInterval = 25;
// A screen reader reads every change aloud: in the quiet mode the line
// changes seldom.
constexpr long long QuietProgressInterval = 500;
constexpr std::size_t ProgressWidth = ScreenColumns - 1;

// Days since 1 March of year 0, so that a catalogue over midnight (or over
// the turn of a month) goes on counting.
long long DayNumber(const DosDate& date) {
    const long long year = date.Month <= 2 ? date.Year - 1 : date.Year;
    const long long month = date.Month <= 2 ? date.Month + 9 : date.Month - 3;
    return year * 365 + year / 4 - year / 100 + year / 400 + (153 * month + 2) / 5 + date.Day - 1;
}

long long Hundredths(const DosDateTime& when) {
    const DosTime& t = when.Time;
    return DayNumber(when.Date) * 8640000 + ((t.Hour * 60LL + t.Minute) * 60 + t.Second) * 100 + t.Hundredths;
}

std::string Counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void Draw(CatalogueProgress& progress, Console& display, const std::string& text) {
    if (progress.Row == 0) {
        progress.Row = display.CursorRow();
        for (int column = 1; column <= ScreenColumns; ++column)
            progress.Covered[column - 1] = display.CellAt(column, progress.Row);
    }
    for (int column = 1; column <= ScreenColumns; ++column) {
        const std::size_t at = static_cast<std::size_t>(column - 1);
        const Cell cell =
            at < text.size() ? Cell{static_cast<uint8_t>(text[at]), display.TextColour()} : progress.Covered[at];
        progress.Drawn[at] = cell;
        display.StoreCell((progress.Row - 1) * ScreenColumns + column - 1, cell.Character, cell.Attribute);
    }
    // Nothing else reaches the screen until the catalogue ends.
    display.Flush();
}

// At most ProgressWidth characters: a long path loses its beginning, so
// the directory being walked stays in sight.
std::string ProgressText(long long directories, long long files, long long lines, std::string_view path) {
    std::string text = Counted(directories, "directory", "directories") + ", " + Counted(files, "file", "files") +
                       ", " + Counted(lines, "line", "lines") + " printed: ";
    std::string where(path);
    if (where.size() == 2) where += '\\';  // the root
    const std::size_t room = text.size() < ProgressWidth ? ProgressWidth - text.size() : 0;
    if (where.size() > room) {
        // Whole names where they fit: a name cut in two reads as another.
        std::string tail = room > 3 ? where.substr(where.size() - (room - 3)) : "";
        if (const std::size_t name = tail.find('\\'); name != 0 && name != std::string::npos) tail.erase(0, name);
        where = tail.empty() ? tail : "..." + tail;
    }
    text += where;
    text.resize(std::min<std::size_t>(text.size(), ProgressWidth));
    return text;
}

// How many of the line's own cells the row still shows.
int LineCellsOn(const CatalogueProgress& progress, const Console& display, int row) {
    int count = 0;
    for (int column = 1; column <= ScreenColumns; ++column) {
        const Cell& drawn = progress.Drawn[column - 1];
        if (drawn != progress.Covered[column - 1] && display.CellAt(column, row) == drawn) ++count;
    }
    return count;
}

}  // namespace

CatalogueProgress StartCatalogueProgress(const DosDateTime& start) {
    CatalogueProgress progress;
    progress.LastReading = Hundredths(start);
    return progress;
}

void NoteDirectoryRead(CatalogueProgress& progress, Console& display, DosServices& dos, std::string_view path,
                       std::size_t files, long long lines) {
    ++progress.Directories;
    progress.Files += static_cast<long long>(files);
    const long long reading = Hundredths(dos.GetDateTime());
    if (reading > progress.LastReading) progress.Elapsed += reading - progress.LastReading;
    progress.LastReading = reading;
    if (progress.Elapsed < ProgressDelay) return;
    const long long interval = display.QuietMode() ? QuietProgressInterval : ProgressInterval;
    if (progress.Row != 0 && progress.Elapsed - progress.ShownAt < interval) return;
    progress.ShownAt = progress.Elapsed;
    Draw(progress, display, ProgressText(progress.Directories, progress.Files, lines, path));
}

void EraseCatalogueProgress(CatalogueProgress& progress, Console& display) {
    if (progress.Row == 0) return;
    int row = progress.Row;
    for (int above = progress.Row - 1; above >= 1; --above) {
        if (LineCellsOn(progress, display, above) > LineCellsOn(progress, display, row)) row = above;
    }
    for (int column = 1; column <= ScreenColumns; ++column) {
        if (display.CellAt(column, row) != progress.Drawn[column - 1]) continue;
        const Cell& covered = progress.Covered[column - 1];
        display.StoreCell((row - 1) * ScreenColumns + column - 1, covered.Character, covered.Attribute);
    }
    progress.Row = 0;
}

}  // namespace velmoria
