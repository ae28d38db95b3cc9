#include "info_file.hpp"

#include "describe_state.hpp"
#include "info_file_format.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

void AskDiskName(DescribeProgram& program, Console& console) {
    console.MoveCursor(1, 25);
    console.Write("  Enter Diskname :");
    EditField(console, program.DiskName.raw(), 25, DescribeEditOptions(program.Colours));
}

}  // namespace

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
    TextFile file;
    if (const int error = dos.CreateStamped(program.ListPath.str() + InfoFileName, false, file, program.InfoFile)) {
        // The descriptions go to where the user finds them again; the close then fails.
        if (file.IsOpen()) {
            WriteInfoFile(program.DiskName, program.Files, program.InfoForm, file);
            file.Close();
        }
        RunTimeError(error);
    }
    if (program.DiskName == BlankDiskName) AskDiskName(program, console);
    WriteInfoFile(program.DiskName, program.Files, program.InfoForm, file);
    file.Close();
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
