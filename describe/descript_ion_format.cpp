#include "descript_ion_format.hpp"

#include "machine/cp437.hpp"

namespace velmoria {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// What ends a description whose "\n" stand for line breaks.
constexpr std::string_view MultiLineMark = "\x04\xC2";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a quoted name ends: the first quote that a blank, the 04h or the
// line's end follows, so that a quote inside a name stays part of it.
std::size_t ClosingQuote(std::string_view bytes) {
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] != '"') continue;
        if (i + 1 == bytes.size() || IsBlank(bytes[i + 1]) || bytes[i + 1] == '\x04') return i;
    }
    return std::string_view::npos;
}

void ParseEntry(DescriptIonLine& line) {
    const std::string_view bytes = line.Bytes;
    std::size_t rest = 0;
    if (!bytes.empty() && bytes[0] == '"') {
        const std::size_t close = ClosingQuote(bytes);
        if (close == std::string_view::npos) return;
        line.Name = bytes.substr(1, close - 1);
        rest = close + 1;
    } else {
        rest = bytes.find_first_of(" \t\x04");
        if (rest == std::string_view::npos) rest = bytes.size();
        line.Name = bytes.substr(0, rest);
    }
    if (line.Name.empty()) return;
    if (rest < bytes.size() && IsBlank(bytes[rest])) ++rest;
    const std::size_t tail = bytes.find('\x04', rest);
    line.Text = bytes.substr(rest, tail == std::string_view::npos ? std::string_view::npos : tail - rest);
    if (tail != std::string_view::npos) line.Tail = bytes.substr(tail);
    line.IsEntry = true;
}

bool HasControlByte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

DescriptIonFile ParseDescriptIon(std::string_view bytes) {
    DescriptIonFile file;
    const bool marked = bytes.starts_with(ByteOrderMark);
    if (marked) bytes.remove_prefix(ByteOrderMark.size());
    bool firstEnd = true;
    while (!bytes.empty()) {
        DescriptIonLine line;
        const std::size_t lf = bytes.find('\n');
        std::string_view text = bytes.substr(0, lf);
        if (lf != std::string_view::npos) {
            const bool cr = text.ends_with('\r');
            if (cr) text.remove_suffix(1);
            line.LineEnd = cr ? "\r\n" : "\n";
            if (firstEnd) file.LineEnd = line.LineEnd;
            firstEnd = false;
        }
        line.Bytes = text;
        ParseEntry(line);
        file.Lines.push_back(std::move(line));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    }
    // Program data after the 04h is no text of the file: its bytes decide nothing.
    Utf8Check check;
    bool high = false;
    for (const DescriptIonLine& line : file.Lines) {
        const std::string_view text = std::string_view(line.Bytes).substr(0, line.Bytes.find('\x04'));
        high = high || HasHighByte(text);
        check.Feed(text);
        check.Feed("\n");
    }
    if (marked) {
        file.Encoding = DescriptIonEncoding::Utf8WithMark;
    } else {
        file.Encoding = high && !check.Valid() ? DescriptIonEncoding::Cp437 : DescriptIonEncoding::Utf8;
    }
    return file;
}

std::string WriteDescriptIon(const DescriptIonFile& file) {
    std::string bytes;
    if (file.Encoding == DescriptIonEncoding::Utf8WithMark) bytes = ByteOrderMark;
    for (const DescriptIonLine& line : file.Lines) {
        bytes += line.Bytes;
        bytes += line.LineEnd;
    }
    return bytes;
}

std::string DescriptionOfEntry(const DescriptIonLine& line, DescriptIonEncoding encoding) {
    std::string text = line.Text;
    if (line.Tail == MultiLineMark) {
        for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
            text.replace(at, 2, " ");
        }
    }
    // A marked file, or an attribute, may still hold bytes that are no UTF-8:
    // those are taken as code page 437 rather than dropped.
    if (encoding != DescriptIonEncoding::Cp437) text = Cp437FromUtf8OrSelf(text);
    // INFO.DIR keeps a description on one line: no control code may end it.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EncodeForDescriptIon(std::string_view cp437, DescriptIonEncoding encoding, std::string& out) {
    if (HasControlByte(cp437)) return false;
    out = encoding == DescriptIonEncoding::Cp437 ? std::string(cp437) : Cp437ToUtf8(cp437);
    return true;
}

std::string HostNameOfEntry(const DescriptIonLine& line, DescriptIonEncoding encoding) {
    return encoding == DescriptIonEncoding::Cp437 ? Cp437ToUtf8(line.Name) : line.Name;
}

bool EncodeNameForDescriptIon(std::string_view hostName, DescriptIonEncoding encoding, std::string& out) {
    if (HasControlByte(hostName)) return false;
    if (encoding != DescriptIonEncoding::Cp437) {
        out = hostName;
        return true;
    }
    out = Utf8ToCp437(hostName);
    return Cp437ToUtf8(out) == hostName;
}

bool RebuildEntry(DescriptIonLine& line) {
    if (line.Name.empty() || line.Name.find('\x04') != std::string::npos) return false;
    std::string bytes;
    // A name opening with the mark's bytes would read as the mark on a first line.
    if (line.Name.find_first_of(" \t") != std::string::npos || line.Name[0] == '"' ||
        line.Name.starts_with(ByteOrderMark)) {
        bytes = '"' + line.Name + '"';
        // The name must end at its own closing quote when read again.
        if (ClosingQuote(bytes) != bytes.size() - 1) return false;
    } else {
        bytes = line.Name;
    }
    if (line.Tail == MultiLineMark) line.Tail.clear();
    line.Bytes = bytes + ' ' + line.Text + line.Tail;
    line.IsEntry = true;
    return true;
}

std::string FoldedName(std::string_view hostName) {
    std::string folded = Cp437FromUtf8OrSelf(hostName);
    for (char& c : folded) c = static_cast<char>(Cp437UpperCase(static_cast<uint8_t>(c)));
    return folded;
}

}  // namespace velmoria
