#pragma once
// The DOS services every program uses: drives, directories, searches, the
// clock, text files, the printer, the environment and program start. Results
// are DOS error codes (0 when done) where DOS reports one.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_error_codes.hpp"
#include "machine/text_file.hpp"

namespace velmoria {

constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrSystem = 0x04;
constexpr uint8_t AttrVolume = 0x08;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;

// The state an implementation keeps between Find First and Find Next.
class SearchState {
public:
    virtual ~SearchState() = default;
};

// What a caller uses of the records of its search, set before Find First.
// Names and kinds: the name and the directory, hidden, system and archive
// bits; the read-only bit, the size, the date and the time may stay 0, so
// that an entry whose kind the directory itself tells (a plain file) needs
// no look at the file: a listing of a million files then costs a directory
// read alone.
enum class SearchUse : uint8_t { Everything, NamesAndKinds };

// One search's result area: each search has its own, so a search survives
// the searches of its subdirectories.
struct SearchRecord {
    SearchUse Use = SearchUse::Everything;
    uint8_t Attribute = 0;
    uint16_t Time = 0;  // DOS packed time
    uint16_t Date = 0;  // DOS packed date
    uint64_t Size = 0;  // whole: never wrapped to 32 bits
    std::string Name;   // upper-case 8.3 name, at most 12 characters
    // A directory on which another file system is mounted (or a link to
    // one): another disk, which a catalogue of this one does not go into.
    bool OtherFileSystem = false;
    std::unique_ptr<SearchState> State;
};

// Why OpenReadTrusted passed over a file that is there.
enum class DistrustReason { None, OtherOwner, WritableByOthers, ForeignLink, Unreadable };

// A file as a program read it, so that its save can tell it from one that
// somebody put there since; and what that save kept first.
struct FileStamp {
    enum class State { Unknown, Absent, PassedOver, Read };
    enum class Backup { None, PassedOver, Changed };
    State Is = State::Unknown;  // Unknown: the save replaces whatever is there
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedNs = 0;  // since the epoch
    Backup Kept = Backup::None;
};

struct DosDate {
    int Year = 1980, Month = 1, Day = 1, DayOfWeek = 0;
};

struct DosTime {
    int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

struct DosDateTime {
    DosDate Date;
    DosTime Time;
};

class DosServices {
public:
    virtual ~DosServices() = default;

    // The command tail's words, split at codes 20h or less.
    virtual std::vector<std::string> CommandLine() = 0;

    // Drive numbers: 0 = A.
    virtual int CurrentDrive() = 0;
    // Selects the drive when it exists; always returns the number of logical drives.
    virtual int SelectDisk(int drive) = 0;
    // drive 0 = current, 1 = A. Path without drive and first backslash.
    virtual int GetCurrentDirectory(int drive, std::string& path) = 0;
    // A second character ":" selects that drive first. 0 when done.
    virtual int ChangeDirectory(std::string_view path) = 0;
    // Free bytes; drive 0 = current, 1 = A; -1 for an invalid drive.
    virtual int64_t FreeSpace(int drive) = 0;

    // Returns 0 when found, else 2, 3 or 18.
    virtual int FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) = 0;
    virtual int FindNext(SearchRecord& record) = 0;

    // The date and the time of one reading of the clock: read apart, they
    // may straddle midnight and show one day with the other's time.
    virtual DosDateTime GetDateTime() = 0;

    // Opens a text file for reading; "LPT1" is the printer. 0 when opened.
    virtual int OpenRead(std::string_view name, TextFile& file) = 0;
    // As OpenRead, but only a file that belongs to the user (or to root),
    // that nobody else may write and that no link of another user leads to
    // opens: a file that decides what gets run must not come from someone
    // else. Any other file fails like a missing one, and reason says why.
    virtual int OpenReadTrusted(std::string_view name, TextFile& file, DistrustReason& reason) = 0;
    // Creates (replacing) a text file, saved safely on Close; "LPT1" opens
    // the printer, unchecked (a printer that fails to open may still be
    // attached, to describe itself in the report). A link of another user
    // is not saved through (5). 0 when created. A save that fails keeps
    // what was written in the user's recovery file, and its failure's
    // explanation says where: a file that cannot be created is attached all
    // the same, to take the contents and fail as the create did on Close.
    virtual int Create(std::string_view name, TextFile& file) = 0;
    // As Create, for a file that OpenReadTrusted is to read again: neither
    // its group nor others may write it, whatever the umask.
    virtual int CreateTrusted(std::string_view name, TextFile& file) = 0;

    // For a file the program saves again: OpenRead, or OpenReadTrusted when
    // trusted, that stamps what it found (the file opened, one passed over,
    // or none).
    virtual int OpenReadStamped(std::string_view name, bool trusted, TextFile& file, DistrustReason& reason,
                                FileStamp& stamp) = 0;
    // Create, or CreateTrusted when trusted, over a stamped file. A file
    // there that is not the one stamped (changed since, there where there
    // was none, or passed over) is first kept, by the rules of every save,
    // under the name with the extension BAK, and stamp.Kept says why; where
    // it cannot be kept, the save fails. This is looked at again when the
    // file is closed; stamp is then the file as saved. stamp must outlive
    // file.
    virtual int CreateStamped(std::string_view name, bool trusted, TextFile& file, FileStamp& stamp) = 0;

    // NAME=value strings in order.
    virtual std::vector<std::string> Environment() = 0;
    // Starts a program with a command tail and waits for it; 0 when it ran,
    // else the DOS error code (2 when the path names no program).
    virtual int Execute(std::string_view path, std::string_view tail) = 0;

    // For what may run only what its administrator set up: the host path of
    // the first directory, link or file on the way to what a DOS path names
    // (every link followed, from the host's root) that the user could change
    // or swap, or "" when there is none. 0, else 2 or 3 when the path names
    // nothing.
    virtual int FindWritableOnTheWay(std::string_view path, std::string& writable) = 0;
};

}  // namespace velmoria
