#pragma once
// Where printout's pages go: standard output, or the file named with -o.
// A regular file is never written in place: the pages go into a new file
// beside it, which takes its name only when complete, so that a run that
// fails (a full disk, a read error, nothing to print) leaves what was there
// as it was. A device or FIFO is written as it is. Nothing is made before
// the first byte, so a run that prints nothing leaves no file behind.
#include <cstdio>
#include <string>
#include <string_view>

namespace velmoria {

class OutputFile {
public:
    // path "" is standard output.
    OutputFile(std::string path, std::FILE* standard);
    // A file not yet completed is removed; the one it was to replace stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Write(std::string_view bytes);
    // The pages written and, for a new file, that file in its place. False,
    // with the reason, when they could not be; nothing is replaced then.
    bool Complete();

    std::string Name() const { return path_.empty() ? "standard output" : path_; }
    std::string Reason() const { return reason_; }

private:
    bool Open();
    bool Fail(int error);
    void RemoveTemporary();

    std::string path_;
    std::FILE* standard_;
    std::FILE* file_ = nullptr;
    // Where the pages go before they take the file's place ("" when written
    // as they are), and the name they replace, links followed.
    std::string temporary_;
    std::string target_;
    bool failed_ = false;
    std::string reason_;
};

// True when path names the regular file that fd has open: writing it would
// destroy the input while it is read.
bool IsSameRegularFile(int fd, const std::string& path);
bool IsSameRegularFile(int fd, int other);

}  // namespace velmoria
