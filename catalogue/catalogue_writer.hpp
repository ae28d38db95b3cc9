#pragma once
// A catalogue file as it is written: the JSON export that disk-usage
// browsers read (format 1.2), streamed entry by entry, with the suite's own
// fields beside the ones they know. It is written under a temporary name and
// takes its own name only when complete, so a cut catalogue leaves nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria {

struct CatalogueHeader {
    std::string Program;  // the program that wrote it
    std::string Title;
    std::string Drive;  // "C", or empty when the tree is no drive's root
    std::string Root;   // the host directory catalogued
    std::string Label;
    int64_t FreeBytes = -1;  // -1 when not known
    std::string Date;        // local time, "2026-12-31T21:05:07"
    int64_t Timestamp = 0;   // seconds since the epoch
};

// One entry as written. Names are host bytes, kept as they are.
struct CatalogueFacts {
    std::string_view Name;
    std::string_view DosName;      // empty when it has none
    std::string_view Description;  // UTF-8; empty when it has none
    uint64_t Size = 0;
    uint64_t DiskSize = 0;
    uint64_t Inode = 0;
    uint64_t Device = 0;  // written for the root only
    int64_t Modified = 0;
    uint64_t Links = 1;  // written when a file has more than one
    bool NotRegular = false;
    bool OtherFileSystem = false;  // a directory not walked
    bool ReadError = false;        // a directory that could not be read
};

// "2026-12-31T21-05-07 LABEL.json": sorts by date, and holds only
// characters safe in any file system and shell.
std::string CatalogueFileName(std::string_view date, std::string_view label, int attempt);

// Appends text as a JSON string: quotes, backslashes and control codes
// escaped, every other byte as it is (names that are not UTF-8 stay bytes).
void AppendJsonString(std::string& out, std::string_view text);

class CatalogueWriter {
public:
    CatalogueWriter() = default;
    ~CatalogueWriter();  // a catalogue not finished is removed
    CatalogueWriter(const CatalogueWriter&) = delete;
    CatalogueWriter& operator=(const CatalogueWriter&) = delete;

    // Creates the temporary file in directory and writes the header.
    // False with a message in error.
    bool Open(const std::string& directory, const CatalogueHeader& header, std::string& error);
    void File(const CatalogueFacts& facts);
    // The directory's own entry; the entries in it follow, then Leave.
    void Enter(const CatalogueFacts& facts);
    void Leave();
    // Completes the file and gives it its name (path). False with a
    // message in error; the temporary file is then gone.
    bool Finish(std::string& path, std::string& error);
    // Removes the temporary file.
    void Abandon();

    // A part of a catalogue written apart (a subtree walked on another
    // thread), in a file without a name in directory that goes when it is
    // closed, whatever ends the program. False with a message in error.
    bool OpenPart(const std::string& directory, std::string& error);
    // A part done: written out, holding no memory while it waits.
    bool SettlePart();
    // Takes a part in, in its place among the entries written so far. False
    // when it cannot be read back or written.
    bool Append(CatalogueWriter& part);

    const std::string& Directory() const { return directory_; }
    uint64_t Files() const { return files_; }
    uint64_t Directories() const { return directories_; }
    uint64_t Bytes() const { return bytes_; }

private:
    void Item(const CatalogueFacts& facts, bool directory);
    void FlushIfFull();
    bool Flush();

    int fd_ = -1;
    std::string directory_;
    std::string temporary_;
    std::string date_, label_;
    std::string buffer_;
    uint64_t written_ = 0;
    uint64_t totalsAt_ = 0;  // where the header's totals are filled in
    uint64_t files_ = 0, directories_ = 0, bytes_ = 0;
    bool first_ = true;
    int depth_ = 0;
    int error_ = 0;
};

}  // namespace velmoria
