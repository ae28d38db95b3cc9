// Any bytes as a text file, read in pieces of any size in each of its ways:
// lines never exceed what the caller keeps and reading always reaches the
// end; glyph cells are cells of their line; the lines of a file read in its
// form, written back in it, read back the same and are written again byte
// for byte.
#include <cstdlib>
#include <vector>

#include "fuzz_input.hpp"
#include "machine/cp437.hpp"

using namespace velmoria;

namespace {

std::vector<std::string> ReadInForm(std::string_view text, std::size_t piece, std::size_t max, TextForm& form) {
    TextFile file = MemoryTextFile(text, piece);
    file.ReadInItsForm();
    std::vector<std::string> lines;
    while (!file.AtEnd()) {
        lines.push_back(file.ReadLine(max));
        if (lines.back().size() > max || lines.size() > text.size() + 1) std::abort();
    }
    form = file.TakeForm();
    return lines;
}

std::string WriteInForm(const std::vector<std::string>& lines, const TextForm& form) {
    std::string written;
    TextFile out = MemoryTextSink(written);
    out.WriteInForm(form);
    for (const std::string& line : lines) out.WriteLine(line);
    out.Close();
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t max = input.Choice();
    const std::size_t piece = 1 + input.Choice();
    const std::string_view text = input.Rest();
    for (const bool handWritten : {false, true}) {
        TextFile file(std::make_unique<MemoryStream>(text, piece), true);
        if (handWritten) file.ReadHandWritten();
        TextLine line;
        std::size_t lines = 0;
        while (!file.AtEnd()) {
            file.ReadLine(line, max);
            if (line.Text.size() > max) std::abort();
            if (++lines > text.size() + 1) std::abort();  // every line takes at least one byte
            for (const std::size_t cell : line.GlyphCells) {
                if (!line.FromUtf8 || cell >= line.Text.size()) std::abort();
            }
        }
    }

    TextForm form;
    const std::vector<std::string> lines = ReadInForm(text, piece, max, form);
    const std::string written = WriteInForm(lines, form);
    TextForm formAgain;
    const std::vector<std::string> back = ReadInForm(written, piece, max, formAgain);
    // A line cut at max is read back whole only when it was not cut; the
    // line ends and the mark always stay.
    if (formAgain.LfLineEnds != form.LfLineEnds || formAgain.ByteOrderMark != form.ByteOrderMark) std::abort();
    if (formAgain.Utf8 == form.Utf8 || !HasHighByte(written)) {
        if (back != lines || WriteInForm(back, formAgain) != written) std::abort();
    }
    return 0;
}
