#include "status_corner.hpp"

#include "menu_program.hpp"
#include "screen_writer.hpp"

namespace {
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }
std::string TwoColumns(int value) { return (value < 10 ? " " : "") + std::to_string(value); }
}  // namespace

std::string FormatTime(const DosTime& time) {
    return " " + TwoDigits(time.Hour) + ":" + TwoDigits(time.Minute) + ":" + TwoDigits(time.Second) + " ";
}

std::string FormatDate(const DosDate& date) {
    return TwoColumns(date.Day) + "/" + TwoColumns(date.Month) + "/" + std::to_string(date.Year);
}

void DrawLockKeys(MenuProgram& program, uint16_t keyboardFlags) {
    std::string text;
    text += (keyboardFlags & CapsLockFlag) != 0 ? '\x18' : ' ';
    text += (keyboardFlags & NumLockFlag) != 0 ? std::string(" \xA5") : std::string("  ");
    text += (keyboardFlags & ScrollLockFlag) != 0 ? " S" : "  ";
    WriteAt(program.Con, text, program.Colours.HighlightColour, 75, 25);
}

void UpdateStatusCorner(MenuProgram& program, bool hideClock, uint16_t keyboardFlags) {
    ScreenSettings& settings = program.Con.Settings();
    if (settings.StatusCount > settings.StatusPeriod) {
        settings.StatusCount = 0;
        const std::string time = FormatTime(program.Dos.GetTime());
        program.DateText = FormatDate(program.Dos.GetDate());
        if (program.LastTimeText != time) {
            if (!hideClock) {
                WriteAt(program.Con, time, program.Colours.InfoColour, 65, 2);
                WriteAt(program.Con, program.DateText, program.Colours.InfoColour, 65, 1);
            }
            program.LastTimeText = time;
        }
    } else {
        ++settings.StatusCount;
    }
    DrawLockKeys(program, keyboardFlags);
}
