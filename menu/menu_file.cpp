#include "menu_file.hpp"

#include <string>
#include <utility>

#include "directory_scan.hpp"
#include "machine/text_file.hpp"
#include "menu_file_format.hpp"
#include "menu_state.hpp"
#include "screen/list_file_save.hpp"

namespace velmoria {

namespace {

const char* DistrustText(DistrustReason reason) {
    switch (reason) {
        case DistrustReason::OtherOwner: return "owned by another user";
        case DistrustReason::WritableByOthers: return "writable by others";
        case DistrustReason::ForeignLink: return "a link owned by another user";
        case DistrustReason::Unreadable: return "cannot be read";
        case DistrustReason::None: break;
    }
    return "";
}

// What row 25 says when a read passed MENU.SYS over; "" for a file that
// was simply not there.
std::string IgnoredMenuFileNotice(DistrustReason reason) {
    if (reason == DistrustReason::None) return {};
    return std::string(MenuFileName) + " ignored: " + DistrustText(reason);
}

// What row 25 says after a save that kept the file it replaced as MENU.BAK;
// "" when it kept none.
std::string KeptMenuFileNotice(FileStamp::Backup kept) {
    switch (kept) {
        case FileStamp::Backup::PassedOver: return std::string(MenuFileName) + " ignored: kept as MENU.BAK";
        case FileStamp::Backup::Changed: return std::string(MenuFileName) + " changed since read: kept as MENU.BAK";
        case FileStamp::Backup::None: break;
    }
    return {};
}

}  // namespace

void ReadMenuFile(MenuProgram& program, Console& console, DosServices& dos) {
    MenuModel& model = program.Model;
    // The old list goes before the new one is read.
    model = MenuModel{};
    model.CurrentPath = CurrentDirectoryPath(dos);
    model.FreeKilobytes = MeasureFreeKilobytes(dos);

    TextFile file;
    DistrustReason reason = DistrustReason::None;
    const int error = dos.OpenReadStamped(MenuFileName, true, file, reason, model.MenuFile);
    program.View.Notice = IgnoredMenuFileNotice(reason);
    if (error != 0) {
        ScanDirectory(model, console, dos);
        return;
    }
    MenuModel read = ParseMenuFile(file);
    file.Close();
    model.DiskName = read.DiskName;
    model.List = std::move(read.List);
    model.Form = std::move(read.Form);
    ComputeGridLayout(EntryCount(model), model.Layout);
}

void MergeMenuFile(MenuProgram& program, DosServices& dos) {
    TextFile file;
    DistrustReason reason = DistrustReason::None;
    if (dos.OpenReadStamped(MenuFileName, true, file, reason, program.Model.MenuFile) == 0) {
        MergeMenuFileTexts(file, program.Model);
        file.Close();
    } else {
        program.Model.Form = TextForm{};  // a save creates the file anew
    }
    program.View.Notice = IgnoredMenuFileNotice(reason);
    ComputeGridLayout(EntryCount(program.Model), program.Model.Layout);
}

void SaveMenuFile(MenuProgram& program, Console& console, DosServices& dos) {
    MenuModel& model = program.Model;
    const auto askDiskName = [&] {
        if (model.DiskName.empty()) AskDiskName(console, model.DiskName.raw(), MenuFieldOptions(program, 60));
    };
    SaveListFile(dos, MenuFileName, true, model.MenuFile, askDiskName,
                 [&](TextFile& file) { WriteMenuFile(model, file); });
    program.View.Notice = KeptMenuFileNotice(model.MenuFile.Kept);
}

}  // namespace velmoria
