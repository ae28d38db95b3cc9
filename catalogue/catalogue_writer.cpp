#include "catalogue_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmoria {

namespace {

constexpr std::size_t FlushAt = 256 * 1024;
// Each total is filled in when the walk is done, over blanks the header
// leaves for it: JSON allows blanks before the comma that follows.
constexpr std::size_t TotalWidth = 20;
constexpr std::string_view TotalKeys[] = {"\"files\":", ",\"dirs\":", ",\"bytes\":"};

void AppendNumber(std::string& out, uint64_t value) { out += std::to_string(value); }

void AppendKeyNumber(std::string& out, std::string_view key, uint64_t value) {
    out += ",\"";
    out += key;
    out += "\":";
    AppendNumber(out, value);
}

void AppendKeyString(std::string& out, std::string_view key, std::string_view value) {
    out += ",\"";
    out += key;
    out += "\":";
    AppendJsonString(out, value);
}

bool SafeLabelByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string Reason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

std::string CatalogueFileName(std::string_view date, std::string_view label, int attempt) {
    std::string name;
    for (char c : date) name += c == ':' ? '-' : (SafeLabelByte(c) || c == 'T' ? c : '_');
    if (!label.empty()) {
        name += ' ';
        for (char c : label) name += SafeLabelByte(c) ? c : '_';
    }
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".json";
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 15];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

CatalogueWriter::~CatalogueWriter() { Abandon(); }

bool CatalogueWriter::Open(const std::string& directory, const CatalogueHeader& header, std::string& error) {
    Abandon();
    directory_ = directory;
    date_ = header.Date;
    label_ = header.Label;
    // A dot first: a listing of kept catalogues passes over it.
    std::string name = directory + "/." + CatalogueFileName(header.Date, header.Label, 1) + ".XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = Reason(directory, errno);
        return false;
    }
    temporary_ = name;
    // As any file the user makes: by the umask, not mkostemp's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);

    buffer_ = "[1,2,{\"progname\":";
    AppendJsonString(buffer_, header.Program);
    buffer_ += ",\"progver\":\"" SUITE_VERSION "\"";
    AppendKeyNumber(buffer_, "timestamp", static_cast<uint64_t>(header.Timestamp < 0 ? 0 : header.Timestamp));
    AppendKeyString(buffer_, "title", header.Title);
    AppendKeyString(buffer_, "drive", header.Drive);
    AppendKeyString(buffer_, "root", header.Root);
    AppendKeyString(buffer_, "label", header.Label);
    if (header.FreeBytes >= 0) AppendKeyNumber(buffer_, "free", static_cast<uint64_t>(header.FreeBytes));
    AppendKeyString(buffer_, "date", header.Date);
    buffer_ += ',';
    totalsAt_ = buffer_.size();
    for (std::string_view key : TotalKeys) {
        buffer_ += key;
        buffer_ += '0';
        buffer_.append(TotalWidth - 1, ' ');
    }
    buffer_ += "},\n";
    written_ = 0;
    files_ = directories_ = bytes_ = 0;
    first_ = true;
    depth_ = 0;
    error_ = 0;
    return true;
}

void CatalogueWriter::Item(const CatalogueFacts& facts, bool directory) {
    if (!first_) buffer_ += ",\n";
    first_ = false;
    if (directory) buffer_ += '[';
    buffer_ += "{\"name\":";
    AppendJsonString(buffer_, facts.Name);
    AppendKeyNumber(buffer_, "asize", facts.Size);
    AppendKeyNumber(buffer_, "dsize", facts.DiskSize);
    if (facts.Device != 0) AppendKeyNumber(buffer_, "dev", facts.Device);
    AppendKeyNumber(buffer_, "ino", facts.Inode);
    AppendKeyNumber(buffer_, "mtime", static_cast<uint64_t>(facts.Modified < 0 ? 0 : facts.Modified));
    if (!directory && facts.Links > 1) {
        buffer_ += ",\"hlnkc\":true";
        AppendKeyNumber(buffer_, "nlink", facts.Links);
    }
    if (facts.NotRegular) buffer_ += ",\"notreg\":true";
    if (facts.OtherFileSystem) buffer_ += ",\"excluded\":\"othfs\"";
    if (facts.ReadError) buffer_ += ",\"read_error\":true";
    if (!facts.DosName.empty()) AppendKeyString(buffer_, "dosname", facts.DosName);
    if (!facts.Description.empty()) AppendKeyString(buffer_, "description", facts.Description);
    buffer_ += '}';
    FlushIfFull();
}

void CatalogueWriter::File(const CatalogueFacts& facts) {
    Item(facts, false);
    ++files_;
    bytes_ += facts.Size;
}

void CatalogueWriter::Enter(const CatalogueFacts& facts) {
    Item(facts, true);
    ++directories_;
    ++depth_;
}

void CatalogueWriter::Leave() {
    if (depth_ == 0) return;
    --depth_;
    buffer_ += ']';
}

void CatalogueWriter::FlushIfFull() {
    if (buffer_.size() >= FlushAt) Flush();
}

bool CatalogueWriter::Flush() {
    if (fd_ < 0 || error_ != 0) return false;
    std::size_t at = 0;
    while (at < buffer_.size()) {
        const ssize_t put = write(fd_, buffer_.data() + at, buffer_.size() - at);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            error_ = errno;
            return false;
        }
        at += static_cast<std::size_t>(put);
    }
    written_ += buffer_.size();
    buffer_.clear();
    return true;
}

bool CatalogueWriter::Finish(std::string& path, std::string& error) {
    if (fd_ < 0) {
        error = "no catalogue was begun";
        return false;
    }
    while (depth_ > 0) Leave();
    buffer_ += "]\n";
    bool done = Flush();
    if (done) {
        std::string totals;
        const uint64_t values[] = {files_, directories_, bytes_};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            std::string number = std::to_string(values[i]);
            number.resize(TotalWidth, ' ');
            totals += TotalKeys[i];
            totals += number;
        }
        done = pwrite(fd_, totals.data(), totals.size(), static_cast<off_t>(totalsAt_)) ==
                   static_cast<ssize_t>(totals.size()) &&
               fsync(fd_) == 0;
        if (!done) error_ = errno;
    }
    if (close(fd_) != 0 && done) {
        error_ = errno;
        done = false;
    }
    fd_ = -1;
    if (!done) {
        error = Reason(temporary_, error_);
        Abandon();
        return false;
    }
    // Never over another catalogue: one of the same second gets a number.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        path = directory_ + "/" + CatalogueFileName(date_, label_, attempt);
        if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            temporary_.clear();
            return true;
        }
        if (errno == EEXIST) continue;
        // A file system without the exclusive rename: a link, which never
        // replaces either, then the temporary name goes.
        if (errno == EINVAL || errno == ENOSYS) {
            if (link(temporary_.c_str(), path.c_str()) == 0) {
                Abandon();
                return true;
            }
            if (errno == EEXIST) continue;
        }
        break;
    }
    error = Reason(path, errno);
    Abandon();
    return false;
}

bool CatalogueWriter::OpenPart(const std::string& directory, std::string& error) {
    Abandon();
    directory_ = directory;
    fd_ = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: a name, taken away at once.
        std::string name = directory + "/.part.XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) unlink(name.c_str());
    }
    if (fd_ < 0) {
        error = Reason(directory, errno);
        return false;
    }
    written_ = 0;
    files_ = directories_ = bytes_ = 0;
    first_ = false;  // it follows entries of the whole
    depth_ = 0;
    error_ = 0;
    return true;
}

bool CatalogueWriter::SettlePart() {
    const bool done = Flush();
    std::string().swap(buffer_);
    return done;
}

bool CatalogueWriter::Append(CatalogueWriter& part) {
    if (!part.Flush() || !Flush()) return false;
    char block[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = pread(part.fd_, block, sizeof block, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error_ = errno;
            return false;
        }
        if (got == 0) break;
        at += got;
        buffer_.assign(block, static_cast<std::size_t>(got));
        if (!Flush()) return false;
    }
    files_ += part.files_;
    directories_ += part.directories_;
    bytes_ += part.bytes_;
    first_ = false;
    part.Abandon();
    return true;
}

void CatalogueWriter::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
}

}  // namespace velmoria
