#include "info_file.hpp"

#include "describe_state.hpp"
#include "info_file_format.hpp"
#include "screen/list_file_save.hpp"

namespace velmoria {

void LoadInfoFile(DescribeProgram& program, DosServices& dos) {
    // Built apart and moved in: g++ 12 at -O3 sees a false overlap in assigning it in place.
    program.DiskName = BoundedString<60>(BlankDiskName);
    program.InfoForm = TextForm{};
    TextFile file;
    DistrustReason unused;
    if (dos.OpenReadStamped(program.ListPath.str() + InfoFileName, false, file, unused, program.InfoFile) != 0) return;
    program.DiskName = ParseInfoFile(file, program.Files, program.InfoForm);
    file.Close();
}

void SaveInfoFile(DescribeProgram& program, Console& console, DosServices& dos) {
    const auto askDiskName = [&] {
        if (program.DiskName == BlankDiskName)
            AskDiskName(console, program.DiskName.raw(), DescribeEditOptions(program.Colours));
    };
    SaveListFile(dos, program.ListPath.str() + InfoFileName, false, program.InfoFile, askDiskName,
                 [&](TextFile& file) { WriteInfoFile(program.DiskName, program.Files, program.InfoForm, file); });
    program.Notice = KeptInfoFileNotice(program.InfoFile.Kept);
}

std::string KeptInfoFileNotice(FileStamp::Backup kept) {
    switch (kept) {
        case FileStamp::Backup::PassedOver: return std::string(InfoFileName) + " could not be read: kept as INFO.BAK";
        case FileStamp::Backup::Changed: return std::string(InfoFileName) + " changed since read: kept as INFO.BAK";
        case FileStamp::Backup::None: break;
    }
    return {};
}

}  // namespace velmoria
