#include "linux/terminal/terminal_teletype.hpp"

#include <string>

#include "linux/host_io.hpp"
#include "linux/terminal/terminal_modes.hpp"
#include "machine/cp437.hpp"

namespace velmoria {

namespace {

class TerminalTeletype : public TeletypeOutput {
public:
    TerminalTeletype(int fd, bool lineMode, TerminalPainter& painter)
        : fd_(fd), lineMode_(lineMode), painter_(painter) {}
    void Write(std::string_view bytes, uint8_t attribute, bool controls) override;
    void ChildSessionBegun() override { column_ = 0; }

private:
    int fd_;
    bool lineMode_;
    TerminalPainter& painter_;
    bool plainUndoRecorded_ = false;
    int column_ = 0;  // the PC's column: it wraps after 80
};

void TerminalTeletype::Write(std::string_view bytes, uint8_t attribute, bool controls) {
    if (TerminalHungUp()) return;
    const TerminalCapabilities& caps = painter_.Capabilities();
    std::string out;
    // Text in the terminal's own attribute goes without colour codes, so
    // the terminal's colours show.
    const bool plain = attribute == TerminalAttribute;
    if (!plain && !plainUndoRecorded_ && lineMode_) {
        SetTerminalMode("", caps.LineDrawingOff + caps.Reset);
        plainUndoRecorded_ = true;
    }
    out += plain ? painter_.Plain() : painter_.Style(attribute);
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        // A glyph takes the default branch whatever its byte.
        switch (controls ? byte : 0x20) {
            case 0x07: out += caps.Bell.empty() ? "\a" : caps.Bell; break;
            case 0x08:
                out += '\b';
                if (column_ > 0) --column_;
                break;
            case 0x0D:
                out += '\r';
                column_ = 0;
                break;
            case 0x0A:
                // A line the terminal scrolls in takes the current colours:
                // it is to take the terminal's own.
                if (plain) {
                    out += "\r\n";
                } else {
                    out += painter_.Plain() + "\r\n" + painter_.Style(attribute);
                }
                // A line feed alone keeps the column on the PC; the terminal's
                // own line-end setting must not take it back to column 1.
                if (column_ > 0) out += "\x1b[" + std::to_string(column_) + "C";
                break;
            default:
                out += painter_.Glyph(byte);
                if (++column_ == ScreenColumns) {
                    // The PC wraps after column 80 whatever the terminal's width.
                    out += "\r\n";
                    column_ = 0;
                }
        }
    }
    if (!plain) out += painter_.Plain();
    SendToTerminal(fd_, out);
}

// No terminal: text for a file or a pipe, lines ending in LF.
class StreamTeletype : public TeletypeOutput {
public:
    explicit StreamTeletype(bool utf8) : utf8_(utf8) {}
    void Write(std::string_view bytes, uint8_t attribute, bool controls) override;

private:
    bool utf8_;
    bool heldReturn_ = false;  // a CR held back: CR LF becomes LF
};

void StreamTeletype::Write(std::string_view bytes, uint8_t, bool controls) {
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (heldReturn_ && (byte != 0x0A || !controls)) out += '\r';
        heldReturn_ = controls && byte == 0x0D;
        if (!controls) {
            // Without UTF-8 a control byte would act: its plain stand-in.
            if (utf8_) {
                AppendUtf8(out, Cp437(byte).Unicode);
            } else {
                out += byte < 0x20 || byte == 0x7F ? Cp437(byte).Ascii : c;
            }
            continue;
        }
        if (byte == 0x0D || byte == 0x07) continue;
        if (byte == 0x0A || byte == 0x08 || !utf8_) {
            out += c;
        } else {
            AppendUtf8(out, Cp437(byte).Unicode);
        }
    }
    WriteAll(1, out.data(), out.size());
}

}  // namespace

std::unique_ptr<TeletypeOutput> OpenTeletype(int fd, bool lineMode, TerminalPainter& painter, bool utf8) {
    if (fd < 0) return std::make_unique<StreamTeletype>(utf8);
    return std::make_unique<TerminalTeletype>(fd, lineMode, painter);
}

}  // namespace velmoria
