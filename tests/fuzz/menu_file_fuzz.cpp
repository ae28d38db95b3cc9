// Any bytes as MENU.SYS, read in pieces of any size: the list always holds
// the entries it counts; what is written out reads back as the same list in
// the same form, and is written again byte for byte (a kind read at the end
// of the file is written as a blank). Laying the same file over the list
// keeps its entries and their order.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "machine/cp437.hpp"
#include "menu_file_format.hpp"

using namespace velmoria;

namespace {

std::vector<std::string> Lines(const MenuModel& model) {
    std::vector<std::string> lines{model.DiskName.str()};
    for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get()) {
        const char kind = e->Kind == CtrlZ ? ' ' : e->Kind;
        lines.push_back(e->Name.str() + '|' + kind + '|' + e->Description.str() + '|' + e->Parameters.str() + '|' +
                        e->Prompt.str());
    }
    return lines;
}

int Length(const MenuList& list) {
    int n = 0;
    for (const MenuEntry* e = list.Head(); e != nullptr; e = e->Next.get()) ++n;
    return n;
}

std::string Written(const MenuModel& model) {
    std::string written;
    TextFile out = MemoryTextSink(written);
    WriteMenuFile(model, out);
    out.Close();
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t piece = 1 + input.Choice();
    const std::string_view text = input.Rest();

    TextFile file = MemoryTextFile(text, piece);
    MenuModel model = ParseMenuFile(file);
    if (EntryCount(model) < 1 || Length(model.List) != EntryCount(model)) std::abort();

    const std::string written = Written(model);
    TextFile again = MemoryTextFile(written, piece);
    const MenuModel back = ParseMenuFile(again);
    const TextForm& was = model.Form;
    const TextForm& is = back.Form;
    if (is.LfLineEnds != was.LfLineEnds || is.ByteOrderMark != was.ByteOrderMark ||
        is.EndsWithCtrlZ != was.EndsWithCtrlZ)
        std::abort();
    // Code page 437 whose bytes that were not UTF-8 were all cut off reads
    // back as UTF-8: a file that was never valid either way.
    if (is.Utf8 == was.Utf8 || !HasHighByte(written)) {
        if (Lines(back) != Lines(model)) std::abort();
        if (Written(back) != written) std::abort();
    }

    std::vector<std::string> names;
    for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get()) names.push_back(e->Name.str());
    TextFile merged = MemoryTextFile(text, piece);
    MergeMenuFileTexts(merged, model);
    std::vector<std::string> after;
    for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get()) after.push_back(e->Name.str());
    if (after != names || Length(model.List) != EntryCount(model)) std::abort();
    return 0;
}
