#include "volume_label.hpp"

#include <string>

#include "machine/cp437.hpp"

namespace velmoria {

BoundedString<12> ReadVolumeLabel(DosServices& dos, char driveLetter) {
    SearchRecord record;
    std::string pattern(1, driveLetter);
    pattern += ":\\*.*";
    if (dos.FindFirst(pattern, AttrVolume, record) != 0) return {};
    // A label of more than 8 characters comes back with a "." after the eighth.
    std::string name = record.Name;
    if (auto dot = name.find('.'); dot != std::string::npos) name.erase(dot, 1);
    for (char& c : name) c = AsciiUpperCase(c);
    return BoundedString<12>(name);
}

}  // namespace velmoria
