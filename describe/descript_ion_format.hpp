#pragma once
// descript.ion, the description file of the orthodox file managers: per
// line a file name (in double quotes when it holds a blank), a blank, the
// description, and after an 04h byte data of the program that wrote it
// (04h C2h alone marks a description whose "\n" stand for line breaks).
// A file is read whole and written back line for line, so that every line
// nobody changed keeps its bytes.
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

inline constexpr const char* DescriptIonName = "descript.ion";

enum class DescriptIonEncoding { Cp437, Utf8, Utf8WithMark };

struct DescriptIonLine {
    std::string Bytes;     // the line as read or to be written, without its end
    std::string LineEnd;   // "\r\n", "\n" or "" (the last line, unended)
    bool IsEntry = false;  // false: a blank or unreadable line, kept as it is
    std::string Name;      // in the file's encoding, quotes taken off
    std::string Text;      // the description in the file's encoding
    std::string Tail;      // from the 04h on, byte for byte; "" when none
};

struct DescriptIonFile {
    DescriptIonEncoding Encoding = DescriptIonEncoding::Utf8;
    std::string LineEnd = "\r\n";  // for lines added
    std::vector<DescriptIonLine> Lines;
};

// Any bytes: a mark gives UTF-8, so do names and descriptions that are
// valid UTF-8 with a character of more than one byte; other text with a
// byte of 80h or more is code page 437; plain ASCII counts as UTF-8 (what
// is added to it then is UTF-8). The first line end decides the line end
// of added lines.
DescriptIonFile ParseDescriptIon(std::string_view bytes);
// The file's bytes: the mark, then every line and its end.
std::string WriteDescriptIon(const DescriptIonFile& file);

// The description as INFO.DIR holds it: code page 437, the line breaks of
// the multi-line form as blanks, blanks around it taken off.
std::string DescriptionOfEntry(const DescriptIonLine& line, DescriptIonEncoding encoding);
// A name or description from code page 437 in the file's encoding; false
// when the encoding cannot carry it back unchanged.
bool EncodeForDescriptIon(std::string_view cp437, DescriptIonEncoding encoding, std::string& out);
// The host name (UTF-8) of an entry.
std::string HostNameOfEntry(const DescriptIonLine& line, DescriptIonEncoding encoding);
// A host name in the file's encoding; false when that cannot carry it.
bool EncodeNameForDescriptIon(std::string_view hostName, DescriptIonEncoding encoding, std::string& out);

// The line's bytes made again from Name, Text and Tail. A multi-line mark
// is dropped, since Text is then one line. False when the name cannot be
// written so that it reads back (a blank and a quote followed by a blank).
bool RebuildEntry(DescriptIonLine& line);

// Names compared as its writers do: in any letter case (code page 437's,
// after UTF-8 names are converted).
std::string FoldedName(std::string_view hostName);

}  // namespace velmoria
