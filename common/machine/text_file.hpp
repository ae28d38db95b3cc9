#pragma once
// Text files with DOS semantics over a byte stream. Reading: a line ends at
// CR and an LF right after it is skipped (a lone LF is text); Ctrl-Z or the
// physical end ends the file; a line longer than the caller keeps is cut and
// its rest skipped without being held. Writing: every line ends in CR LF.
//
// A file written by hand on Linux (a help or topic file) may instead be
// read with ReadHandWritten: see there.
//
// A checked file (every disk file) ends the program with the run-time error
// report on a read or write failure. An unchecked one (the printer) keeps the
// first error instead, after which every read and write does nothing.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
    // editor may have written it. A file whose first line ends in a lone LF
    // has LF line ends, a CR right before the LF dropped; otherwise lines end
    // as above. A line that is valid UTF-8 as a whole and holds a multi-byte
    // character is read as code page 437 (see Utf8ToCp437) and its length
    // limit counts those characters; every other line is read as it is.
    void ReadHandWritten();

    // Reads one line and keeps its first max characters; empty at the end.
    std::string ReadLine(std::size_t max);
    // The same into line, whose storage is reused.
    void ReadLine(std::string& line, std::size_t max);
    // True when no character is left or the next one is Ctrl-Z.
    bool AtEnd();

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
    // Hand-written text is looked at for bytes of 80h or more once a chunk,
    // so that a line read from ASCII chunks needs no look of its own.
    bool chunkHasHighByte_ = false;
    bool lineMayHaveHighByte_ = false;
    LineEnds lineEnds_ = LineEnds::Dos;
    std::string pending_;
};
