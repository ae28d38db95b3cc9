#include "status_corner.hpp"

#include "machine/cp437_glyphs.hpp"
#include "machine/pc_keys.hpp"
#include "menu_state.hpp"
#include "screen/screen_writer.hpp"

namespace velmoria {

namespace {
// The number in two places at least, led by filler when it has one digit.
std::string Padded(int value, char filler) {
    std::string text = std::to_string(value);
    if (text.size() < 2) text.insert(text.begin(), filler);
    return text;
}
}  // namespace

std::string FormatTime(const DosTime& time) {
    std::string text(1, ' ');
    text.append(Padded(time.Hour, '0')).append(1, ':').append(Padded(time.Minute, '0'));
    text.append(1, ':').append(Padded(time.Second, '0')).append(1, ' ');
    return text;
}

std::string FormatDate(const DosDate& date) {
    std::string text = Padded(date.Day, ' ');
    text.append(1, '/').append(Padded(date.Month, ' ')).append(1, '/').append(std::to_string(date.Year));
    return text;
}

void DrawLockKeys(Console& console, const ColourSet& colours, uint16_t keyboardFlags) {
    std::string text;
    text += (keyboardFlags & PcLockFlag::CapsLock) != 0 ? Glyph::UpArrow : ' ';
    text += (keyboardFlags & PcLockFlag::NumLock) != 0 ? std::string{' ', Glyph::CapitalNTilde} : std::string("  ");
    text += (keyboardFlags & PcLockFlag::ScrollLock) != 0 ? " S" : "  ";
    WriteAt(console, text, colours.HighlightColour, 75, 25);
}

void UpdateStatusCorner(Console& console, DosServices& dos, const ColourSet& colours, MenuView& view, bool hideClock,
                        uint16_t keyboardFlags) {
    ScreenSettings& settings = console.Settings();
    if (settings.StatusCount > settings.StatusPeriod) {
        settings.StatusCount = 0;
        const DosDateTime now = dos.GetDateTime();
        const std::string time = FormatTime(now.Time);
        view.DateText = FormatDate(now.Date);
        if (view.LastTimeText != time) {
            // A screen reader would read out every tick; a corner a redraw
            // left blank is filled once more.
            const bool quiet = console.QuietMode() && console.CellAt(66, 2).Character != ' ';
            if (!hideClock && !quiet) {
                WriteAt(console, time, colours.InfoColour, 65, 2);
                WriteAt(console, view.DateText, colours.InfoColour, 65, 1);
            }
            view.LastTimeText = time;
        }
    } else {
        ++settings.StatusCount;
    }
    DrawLockKeys(console, colours, keyboardFlags);
}

}  // namespace velmoria
