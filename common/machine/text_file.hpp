#pragma once
// Text files with DOS semantics over a byte stream. Reading: a line ends at
// CR and an LF right after it is skipped (a lone LF is text); Ctrl-Z or the
// physical end ends the file; a line longer than the caller keeps is cut and
// its rest skipped without being held. Writing: every line ends in CR LF
// (unless written in a file's own form, see WriteInForm).
//
// A file written by hand on Linux (a help or topic file) may instead be
// read with ReadHandWritten; a file that is read and saved again (MENU.SYS,
// INFO.DIR) with ReadInItsForm and WriteInForm, so that it keeps its form.
//
// A checked file (every disk file) ends the program with the run-time error
// report on a read or write failure. An unchecked one (the printer) keeps the
// first error instead, after which every read and write does nothing.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

class Utf8Check;

// What a DOS service implementation opens; error results are DOS error codes
// (or 150 plus a critical error number), 0 for success.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads up to size bytes; got 0 at the end.
    virtual int Read(char* buffer, std::size_t size, std::size_t& got) = 0;
    virtual int Write(const char* data, std::size_t size) = 0;
    // Makes what was written permanent (a safe save's rename); a stream
    // dropped without Commit leaves no trace of its writes.
    virtual int Commit() = 0;
    // Shown when an unchecked stream reports its failure ("the printer").
    virtual std::string Describe() const = 0;
    // A printer's job (a catalogue) begins and ends: what is written
    // between them reaches the printer whole, never mixed with another
    // program's. Nothing to do for any other stream.
    virtual int BeginJob() { return 0; }
    virtual int EndJob() { return 0; }
};

constexpr char CtrlZ = 0x1A;

// A line of hand-written text with what its bytes stand for.
struct TextLine {
    std::string Text;
    // The line was UTF-8 and is read as code page 437, so its bytes of 80h
    // or more are characters, none a byte of the file.
    bool FromUtf8 = false;
    // Cells of Text (ascending) whose byte is below 20h or 7Fh but stands
    // for a character typed in UTF-8 (07h for a bullet): a glyph, never a
    // control code. Only the file's own bytes there are control codes.
    std::vector<std::size_t> GlyphCells;
};

// How a file was written, as ReadInItsForm found it; a new file's form is
// DOS's: CR LF, code page 437, no mark.
struct TextForm {
    bool LfLineEnds = false;
    bool Utf8 = false;
    bool ByteOrderMark = false;
    bool EndsWithCtrlZ = false;
    // Lines of a UTF-8 file that the code page cannot give back by the rule
    // of Cp437ToUtf8Text (a character it lacks, read as "?"; a glyph of its
    // control range), by the text they were read as: the lines read as that
    // text, in the file's order. A save writes them back as they were.
    std::map<std::string, std::vector<std::string>, std::less<>> Originals;
    friend bool operator==(const TextForm&, const TextForm&) = default;
};

class TextFile {
public:
    TextFile() = default;
    TextFile(std::unique_ptr<ByteStream> stream, bool checked) { Attach(std::move(stream), checked); }
    ~TextFile();
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;

    void Attach(std::unique_ptr<ByteStream> stream, bool checked);
    bool IsOpen() const { return stream_ != nullptr; }

    // From now on (set before the first read) reads the text as a Linux
    // editor may have written it. A UTF-8 byte-order mark at the start is
    // dropped. A file whose first line ends in a lone LF has LF line ends, a
    // CR right before the LF dropped; otherwise lines end as above. A line
    // that is valid UTF-8 as a whole and holds a multi-byte character is read
    // as code page 437 (see Utf8ToCp437) and its length limit counts those
    // characters; every other line is read as it is.
    void ReadHandWritten();
    // From now on (set before the first read) reads the whole text at once
    // and finds its form, for a file that is to be written back in it: a
    // UTF-8 byte-order mark at the start is dropped; the first line end
    // decides the line ends as for ReadHandWritten; a text whose bytes of 80h
    // or more are valid UTF-8 as a whole (or that has a mark, or LF line ends
    // and no such byte) is UTF-8, every line read as code page 437 with its
    // limit counting those characters; any other text is code page 437 bytes.
    void ReadInItsForm();
    // The form found, once every line wanted has been read.
    TextForm TakeForm();
    // From now on (set before the first write) WriteLine writes in form:
    // its line ends and encoding, its mark first and its Ctrl-Z last, and
    // each line of form.Originals as it was read.
    void WriteInForm(TextForm form);

    // Reads one line and keeps its first max characters; empty at the end.
    std::string ReadLine(std::size_t max);
    // The same into line, whose storage is reused.
    void ReadLine(std::string& line, std::size_t max);
    // The same with what the bytes stand for (see TextLine).
    void ReadLine(TextLine& line, std::size_t max);
    // The same for a line that is only matched against, never written back:
    // a file read in its form keeps no original for it.
    void ReadLineToMatch(std::string& line, std::size_t max);
    // Skips whole lines, without holding them, up to the next one whose
    // first byte is first, which is left to be read; false when the text
    // ends first. A line read as code page 437 begins with the same ASCII
    // byte as in the file, so hand-written text is skipped alike. Not for a
    // file read in its form: a skipped line would keep no original.
    bool SkipToLineBeginningWith(char first);
    // True when no character is left or the next one is Ctrl-Z.
    bool AtEnd();
    // Every byte left, Ctrl-Z and line ends included, as the file holds
    // them: for a format that is written back byte for byte. Read before
    // any line.
    std::string ReadAllBytes();

    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    // Writes out, commits and closes; a failure of a checked file is fatal.
    void Close();

    // The stream's job begins and ends (everything written before goes out
    // first; a job ends even after a failure); a failure is kept as a
    // write's is.
    void BeginJob();
    void EndJob();

    // The first error of an unchecked file, 0 while none.
    int Error() const { return error_; }
    std::string Describe() const;

private:
    enum class LineEnds { Dos, Lf, Undecided };

    // Next byte without taking it; -1 at the end of the text.
    int Peek();
    // Appends the next piece of the stream to the buffer; false at the end
    // of the text.
    bool Fill();
    // Reads the next piece of the stream into into, up to a Ctrl-Z; 0 at
    // the end of the text or after a failure.
    std::size_t ReadPiece(char* into, std::size_t size);
    void DropByteOrderMark();
    void ReadHandWrittenLine(std::string& line, std::size_t max, bool* fromUtf8, std::vector<std::size_t>* glyphs);
    void ReadLineInForm(std::string& line, std::size_t max, bool keepOriginal);
    // Where the line ends in the bytes at begin, nullptr when not there.
    const char* FindLineEnd(const char* begin, std::size_t left);
    // Reads one line, its line end taken, and keeps its first keep bytes;
    // true when bytes were left out. When bytes are left out and the kept
    // part holds a byte of 80h or more, the kept part and every byte left
    // out go to check (no other line needs to be checked as a whole).
    bool TakeLine(std::string& line, std::size_t keep, Utf8Check* check);
    void Fail(int error);
    void FlushWrites();

    std::unique_ptr<ByteStream> stream_;
    bool checked_ = true;
    int error_ = 0;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;  // the physical end or a Ctrl-Z was reached
    bool handWritten_ = false;
    bool markLookedFor_ = false;
    bool inItsForm_ = false;
    bool endedAtCtrlZ_ = false;
    TextForm form_;
    // The form written in, and how many of each line's originals are used.
    std::unique_ptr<TextForm> writeForm_;
    std::map<std::string, std::size_t, std::less<>> originalsUsed_;
    std::string piece_;  // where a piece to be appended is read
    // Hand-written text is looked at for bytes of 80h or more once a chunk,
    // so that a line read from ASCII chunks needs no look of its own.
    bool chunkHasHighByte_ = false;
    bool lineMayHaveHighByte_ = false;
    LineEnds lineEnds_ = LineEnds::Dos;
    std::string pending_;
};

}  // namespace velmoria
