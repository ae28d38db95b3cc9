// Any bytes as INFO.DIR, read in pieces of any size against a few listed
// files: the disk name and descriptions keep their bounds, the list keeps its
// files, and what was read, written out again, reads back the same in the
// same form and is written again byte for byte.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "info_file_format.hpp"
#include "machine/cp437.hpp"

using namespace velmoria;

namespace {

const char* const Names[] = {"A.TXT", "B.TXT", "LONGNAME.TXT", "INFO.DIR"};

void ListNames(FileList& files, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) AppendFileEntry(files, Names[i]);
}

std::vector<std::string> Descriptions(const FileList& files) {
    std::vector<std::string> out;
    for (const FileEntry* e = files.Head(); e; e = e->Next.get()) out.push_back(e->Description.str());
    return out;
}

std::string Written(std::string_view diskName, const FileList& files, const TextForm& form) {
    std::string saved;
    TextFile out = MemoryTextSink(saved);
    WriteInfoFile(diskName, files, form, out);
    out.Close();
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t piece = 1 + input.Choice();
    const std::size_t count = input.Choice() % (std::size(Names) + 1);
    const std::string_view text = input.Rest();

    FileList files;
    ListNames(files, count);
    TextFile file = MemoryTextFile(text, piece);
    TextForm form;
    const BoundedString<60> diskName = ParseInfoFile(file, files, form);
    if (files.Count() != static_cast<int>(count)) std::abort();
    std::size_t i = 0;
    for (const FileEntry* e = files.Head(); e; e = e->Next.get(), ++i) {
        if (e->Name.view() != Names[i] || e->Description.size() > 60) std::abort();
    }

    const std::string saved = Written(diskName, files, form);
    FileList again;
    ListNames(again, count);
    TextFile back = MemoryTextFile(saved, piece);
    TextForm formAgain;
    const BoundedString<60> diskNameAgain = ParseInfoFile(back, again, formAgain);
    if (formAgain.LfLineEnds != form.LfLineEnds || formAgain.ByteOrderMark != form.ByteOrderMark ||
        formAgain.EndsWithCtrlZ != form.EndsWithCtrlZ)
        std::abort();
    // Code page 437 whose bytes that were not UTF-8 were all dropped reads
    // back as UTF-8: a file that was never valid either way.
    if (formAgain.Utf8 == form.Utf8 || !HasHighByte(saved)) {
        if (diskNameAgain != diskName.view() || Descriptions(again) != Descriptions(files)) std::abort();
        if (Written(diskNameAgain, again, formAgain) != saved) std::abort();
    }
    return 0;
}
