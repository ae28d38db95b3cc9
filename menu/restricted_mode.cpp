#include "restricted_mode.hpp"

#include "machine/text_file.hpp"
#include "menu_file.hpp"
#include "menu_file_format.hpp"

namespace velmoria {

namespace {

// "" when nothing on the way to path can be changed by the user.
std::string WritableRefusal(DosServices& dos, const std::string& path) {
    std::string writable;
    if (dos.FindWritableOnTheWay(path, writable) != 0) return path + " not found";
    if (writable.empty()) return {};
    return writable + " is writable by this user";
}

}  // namespace

std::string RestrictedDirectoryRefusal(DosServices& dos, const std::string& directory) {
    if (std::string why = WritableRefusal(dos, directory); !why.empty()) return why;
    const std::string prefix = directory.ends_with('\\') ? directory : directory + "\\";
    const std::string menuFile = prefix + MenuFileName;
    TextFile file;
    DistrustReason reason = DistrustReason::None;
    if (dos.OpenReadTrusted(menuFile, file, reason) != 0) {
        return reason == DistrustReason::None ? "no " + menuFile : menuFile + " is not trusted";
    }
    const MenuModel listed = ParseMenuFile(file);
    file.Close();
    if (std::string why = WritableRefusal(dos, menuFile); !why.empty()) return why;
    for (const MenuEntry* entry = listed.List.Head(); entry != nullptr; entry = entry->Next.get()) {
        if (entry->Kind != 'p') continue;
        if (std::string why = WritableRefusal(dos, prefix + entry->Name.str()); !why.empty()) return why;
    }
    return {};
}

std::string RowNotice(std::string refusal) {
    constexpr std::size_t Room = 60;
    if (refusal.size() <= Room) return refusal;
    return "..." + refusal.substr(refusal.size() - (Room - 3));
}

bool ParametersRefused(std::string_view typed) { return typed.find_first_of("<>|") != std::string_view::npos; }

}  // namespace velmoria
