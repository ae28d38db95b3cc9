#include "linux/terminal/terminal_info.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

// terminfo's header defines macros with common names; it comes last.
#include <curses.h>
#include <term.h>

namespace velmoria {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A string capability without its padding ("$<5>"), empty when absent.
std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string text;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

ColourDepth DepthFromEnvironment(int colours) {
    if (!EnvironmentValue("NO_COLOR").empty()) return ColourDepth::Monochrome;
    const std::string colourTerm = EnvironmentValue("COLORTERM");
    if (colourTerm == "truecolor" || colourTerm == "24bit") return ColourDepth::TrueColour;
    if (colours >= 16) return ColourDepth::Sixteen;
    if (colours >= 8) return ColourDepth::Eight;
    return ColourDepth::Monochrome;
}

// The locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool LocaleIsUtf8() {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale != static_cast<locale_t>(0)) {
        const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        freelocale(locale);
        return utf8;
    }
    // A locale that is not installed still names its character set.
    std::string name = EnvironmentValue("LC_ALL");
    if (name.empty()) name = EnvironmentValue("LC_CTYPE");
    if (name.empty()) name = EnvironmentValue("LANG");
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

}  // namespace

TerminalInfo ReadTerminalInfo(int fd) {
    TerminalInfo info;
    info.Utf8 = LocaleIsUtf8();
    info.Quiet = EnvironmentValue("VELMORIA_ACCESSIBLE") == "1";
    int error = 0;
    const std::string term = EnvironmentValue("TERM");
    info.KnownTerminal = !term.empty() && setupterm(term.c_str(), fd, &error) == OK && error == 1;
    if (!info.KnownTerminal) {
        info.Capabilities =
            AnsiCapabilities(DepthFromEnvironment(16), info.Utf8 ? GlyphSet::Unicode : GlyphSet::LineDrawing);
        return info;
    }
    TerminalCapabilities& caps = info.Capabilities;
    const std::string cup = Capability("cup");
    if (!cup.empty()) {
        caps.MoveTo = [cup](int row, int column) {
            const char* text = tiparm(cup.c_str(), row, column);
            return std::string(text ? text : "");
        };
    }
    caps.Clear = Capability("clear");
    caps.Reset = Capability("sgr0");
    caps.Bold = Capability("bold");
    caps.Blink = Capability("blink");
    caps.Reverse = Capability("rev");
    caps.Underline = Capability("smul");
    const int colours = tigetnum("colors");
    const std::string setaf = Capability("setaf");
    const std::string setab = Capability("setab");
    for (int i = 0; i < 16 && i < colours; ++i) {
        if (!setaf.empty()) caps.Foreground[i] = tiparm(setaf.c_str(), i);
        if (!setab.empty()) caps.Background[i] = tiparm(setab.c_str(), i);
    }
    caps.HideCursor = Capability("civis");
    caps.ShowCursor = Capability("cnorm");
    caps.LineDrawingOn = Capability("smacs");
    caps.LineDrawingOff = Capability("rmacs");
    caps.LineDrawingReady = Capability("enacs");
    caps.LineDrawingMap = Capability("acsc");
    caps.Bell = Capability("bel");
    caps.AlternateScreenOn = Capability("smcup");
    caps.AlternateScreenOff = Capability("rmcup");
    caps.Depth = DepthFromEnvironment(setaf.empty() ? 0 : colours);
    caps.Glyphs = info.Utf8 ? GlyphSet::Unicode : caps.LineDrawingOn.empty() ? GlyphSet::Ascii : GlyphSet::LineDrawing;
    info.Keys = TerminfoKeySequences([](const char* name) -> const char* {
        const char* value = tigetstr(name);
        return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
    });
    return info;
}

}  // namespace velmoria
