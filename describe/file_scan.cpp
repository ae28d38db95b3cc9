#include "file_scan.hpp"

#include "describe_state.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

void ScanFiles(DescribeProgram& program, Console& console, DosServices& dos) {
    const int64_t freeBytes = dos.FreeSpace(program.DriveLetter - 'A' + 1);
    program.FreeKilobytes = freeBytes < 0 ? 0 : freeBytes / 1024;

    SearchRecord record;
    record.Use = SearchUse::NamesAndKinds;
    int code = dos.FindFirst(program.SearchPattern, ScanAttribute, record);
    // A directory that is not there is no empty directory: listing it as one
    // would only end in a failed save.
    if (code == DosFileNotFound || code == DosPathNotFound) {
        console.WriteLine("Cannot read directory");
        // The last words keep the message readable once the terminal is restored.
        ExitProgram(0, "Cannot read directory");
    }
    while (code == 0) {
        AppendFileEntry(program.Files, record.Name);
        code = dos.FindNext(record);
    }
}

}  // namespace velmoria
