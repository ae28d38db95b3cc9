#include "topic_printer.hpp"

#include "machine/runtime_error.hpp"
#include "screen/screen_options.hpp"

namespace velmoria {

namespace {

// The line from cell from on and its line end, in one console write unless
// it holds glyphs typed in UTF-8 whose bytes are control codes: the terminal
// gets one write per line instead of two.
void ShowLine(Console& console, const TextLine& line, std::size_t from = 0) {
    const std::string_view text(line.Text);
    for (const std::size_t cell : line.GlyphCells) {
        if (cell < from) continue;
        console.Write(text.substr(from, cell - from));
        console.WriteAsGlyphs(text.substr(cell, 1));
        from = cell + 1;
    }
    std::string rest(text.substr(std::min(from, text.size())));
    rest += "\r\n";
    console.Write(rest);
}

// Writes the current line and those after it up to the next topic line or
// the end of the file, the line that reaches the end included.
void ShowLines(Console& console, TellProgram& tell) {
    while (tell.CurrentLine.Text.empty() || tell.CurrentLine.Text.front() != '@') {
        ShowLine(console, tell.CurrentLine);
        if (tell.TopicFile.AtEnd()) return;
        tell.TopicFile.ReadLine(tell.CurrentLine, TopicLineMax);
    }
}

void ShowTopic(Console& console, DosServices& dos, TellProgram& tell) {
    const std::vector<std::string> words = dos.CommandLine();
    tell.TopicFileName = TopicFileName(words);

    console.WriteLine("TELL Information");
    console.LineEnd();
    console.LineEnd();

    if (dos.OpenRead(tell.TopicFileName, tell.TopicFile) != 0) {
        console.Write("Cannot open file ");
        console.WriteLine(tell.TopicFileName);
        return;
    }
    tell.TopicFile.ReadHandWritten();

    tell.OptionsLine = tell.TopicFile.ReadLine(TopicLineMax);
    ParseTellOptions(tell.OptionsLine, console.Settings());
    tell.TopicKey = TopicKey(words);

    if (tell.TopicFile.AtEnd()) return;
    tell.TopicFile.ReadLine(tell.CurrentLine, TopicLineMax);

    if (!tell.TopicKey.empty()) {
        tell.Searching = !FindTopic(tell.TopicFile, tell.CurrentLine, tell.TopicKey);
        if (tell.Searching) return;
        // The found line is shown even when what follows its "@" is another
        // "@"; otherwise a topic that was found would show nothing at all.
        ShowLine(console, tell.CurrentLine, 1);
        if (tell.TopicFile.AtEnd()) return;
        tell.TopicFile.ReadLine(tell.CurrentLine, TopicLineMax);
    }
    ShowLines(console, tell);
}

}  // namespace

int RunTellProgram(Console& console, DosServices& dos) {
    EndProgramOnHeapOverflow();
    TellProgram tell;
    ShowTopic(console, dos, tell);
    tell.TopicFile.Close();
    return 0;
}

}  // namespace velmoria
