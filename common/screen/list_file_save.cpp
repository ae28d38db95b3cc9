#include "screen/list_file_save.hpp"

#include "machine/runtime_error.hpp"

namespace velmoria {

void AskDiskName(Console& console, std::string& name, const EditOptions& options) {
    console.MoveCursor(1, 25);
    console.Write("  Enter Diskname :");
    EditField(console, name, 25, options);
}

void SaveListFile(DosServices& dos, std::string_view name, bool trusted, FileStamp& stamp,
                  const std::function<void()>& beforeWriting, const std::function<void(TextFile&)>& write) {
    TextFile file;
    if (const int error = dos.CreateStamped(name, trusted, file, stamp)) {
        // Its close then fails, but the list is there.
        if (file.IsOpen()) {
            write(file);
            file.Close();
        }
        RunTimeError(error);
    }
    beforeWriting();
    write(file);
    file.Close();
}

}  // namespace velmoria
