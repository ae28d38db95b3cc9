#include "catalogue_walk.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include "catalogue_frame.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

// Files (read-only, hidden, archive) and directories in one search, so
// that every entry of the disk is looked at once.
constexpr uint8_t SearchAttributes = AttrReadOnly | AttrHidden | AttrArchive | AttrDirectory;

}  // namespace

bool NameBefore(std::string_view a, std::string_view b) {
    // string_view compares as unsigned bytes, the shorter first on a common prefix.
    return a.compare(b) < 0;
}

void FileNode::SetName(std::string_view name) {
    NameLength = static_cast<uint8_t>(std::min(name.size(), NameBytes.size()));
    std::copy_n(name.begin(), NameLength, NameBytes.begin());
}

void SortFileList(FileNodeList& files) {
    auto before = [](const FileNode& a, const FileNode& b) { return NameBefore(a.Name(), b.Name()); };
    // A search in name order, with no name twice, is sorted already: no
    // copy of the list is made for it.
    if (std::adjacent_find(files.begin(), files.end(),
                           [&](const FileNode& a, const FileNode& b) { return !before(a, b); }) == files.end()) {
        return;
    }
    // Reversed, a stable sort leaves equal names latest found first.
    std::reverse(files.begin(), files.end());
    std::stable_sort(files.begin(), files.end(), before);
}

namespace {

// A directory that cannot be searched has no contents.
void ReadDirectory(DosServices& dos, const std::string& path, DirectoryContents& contents) {
    SearchRecord record;
    try {
        for (int found = dos.FindFirst(path + "\\*.*", SearchAttributes, record); found == 0;
             found = dos.FindNext(record)) {
            if ((record.Attribute & AttrDirectory) == 0) {
                FileNode node;
                node.SetName(record.Name);
                node.Size = record.Size;
                contents.Files.push_back(std::move(node));
            } else if ((record.Attribute & AttrHidden) == 0 && record.Name != "." && record.Name != "..") {
                contents.Subdirectories.push_back({std::move(record.Name), !record.OtherFileSystem});
            }
        }
    } catch (const std::bad_alloc&) {
        RunTimeError(HeapOverflowError);
    }
}

// Sorts and prints the files, four to a row (nothing for none), and
// releases them, so the walk goes on holding no file of this directory.
void PrintDirectoryFiles(CataloguePrinter& printer, FileNodeList& files) {
    SortFileList(files);
    // Columns read top to bottom: column c starts rows * c names down the list.
    const std::size_t rows = (files.size() + FilesPerRow - 1) / FilesPerRow;
    std::string line;
    for (std::size_t row = 0; row < rows; ++row) {
        line.assign(FileRowStart);
        for (std::size_t column = 0; column < FilesPerRow; ++column) {
            const std::size_t index = column * rows + row;
            if (index < files.size()) {
                AppendFileCell(line, files[index].Name(), files[index].Size);
            } else {
                AppendEmptyCell(line);
            }
        }
        line += FileRowEnd;
        PrintFrameLine(printer, line);
    }
    FileNodeList().swap(files);
}

}  // namespace

void WalkDirectory(DosServices& dos, Console& display, CataloguePrinter& printer, const std::string& path,
                   CatalogueProgress& progress) {
    // A console operation, so that Ctrl-Break (or a signal to end) typed
    // during a long walk is acted on at once, not when the disk is done.
    display.GetVideoMode();
    DirectoryContents contents;
    ReadDirectory(dos, path, contents);
    NoteDirectoryRead(progress, display, dos, path, contents.Files.size(), printer.LineCount);
    PrintDirectoryFiles(printer, contents.Files);
    for (const Subdirectory& below : contents.Subdirectories) {
        const std::string subdirectory = path + "\\" + below.Name;
        PrintFrameLine(printer, HeadingLine(subdirectory));
        if (below.Walked) WalkDirectory(dos, display, printer, subdirectory, progress);
    }
}

}  // namespace velmoria
