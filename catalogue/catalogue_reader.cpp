#include "catalogue_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/cp437.hpp"

namespace velmoria {

namespace {

// Deeper than any real disk: a guard against a file of brackets alone.
constexpr int DeepestEntry = 65536;
constexpr int DeepestSkipped = 512;

// The bytes being read: all of a text, or pieces of a file.
class Input {
public:
    explicit Input(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
    Input(int fd, std::size_t piece) : fd_(fd), piece_(piece == 0 ? 1 : piece) { p_ = end_ = piece_.data(); }

    int Peek() {
        if (p_ == end_ && !Refill()) return -1;
        return static_cast<unsigned char>(*p_);
    }
    // Past the byte Peek gave; nothing at the end.
    void Skip() {
        if (p_ < end_) ++p_;
    }
    uint64_t Offset() const { return base_ + static_cast<uint64_t>(p_ - (fd_ >= 0 ? piece_.data() : start_)); }
    int ReadFailure() const { return readError_; }

    void Blanks() {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
            if (p_ < end_ || !Refill()) return;
        }
    }

    // Appends the bytes up to the next quote, backslash or control code.
    // Returns that byte (not taken), or -1 at the end.
    int TakePlain(std::string& out) {
        for (;;) {
            const char* from = p_;
            while (p_ < end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20) break;
                ++p_;
            }
            out.append(from, static_cast<std::size_t>(p_ - from));
            if (p_ < end_) return static_cast<unsigned char>(*p_);
            if (!Refill()) return -1;
        }
    }

    // Takes the digits here into magnitude (UINT64_MAX once too large);
    // how many there were.
    std::size_t TakeDigits(uint64_t& magnitude) {
        std::size_t count = 0;
        for (;;) {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
                const auto digit = static_cast<uint64_t>(*p_ - '0');
                magnitude = magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : magnitude * 10 + digit;
                ++p_;
                ++count;
            }
            if (p_ < end_ || !Refill()) return count;
        }
    }

private:
    bool Refill() {
        if (fd_ < 0) return false;
        base_ += static_cast<uint64_t>(end_ - piece_.data());
        for (;;) {
            const ssize_t got = read(fd_, piece_.data(), piece_.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) readError_ = errno;
            p_ = piece_.data();
            end_ = p_ + (got > 0 ? got : 0);
            return got > 0;
        }
    }

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    const char* start_ = p_;
    uint64_t base_ = 0;
    int fd_ = -1;
    int readError_ = 0;
    std::vector<char> piece_;
};

enum class Key { Other, Name, Size, DiskSize, Modified, NotRegular, ReadError, Excluded, DosName, Description };

Key EntryKey(std::string_view key) {
    switch (key.size()) {
        case 4: return key == "name" ? Key::Name : Key::Other;
        case 5:
            return key == "asize"   ? Key::Size
                   : key == "dsize" ? Key::DiskSize
                   : key == "mtime" ? Key::Modified
                                    : Key::Other;
        case 6: return key == "notreg" ? Key::NotRegular : Key::Other;
        case 7: return key == "dosname" ? Key::DosName : Key::Other;
        case 8: return key == "excluded" ? Key::Excluded : Key::Other;
        case 10: return key == "read_error" ? Key::ReadError : Key::Other;
        case 11: return key == "description" ? Key::Description : Key::Other;
        default: return Key::Other;
    }
}

class Parser {
public:
    Parser(Input& in, CatalogueFault& fault) : in_(in), fault_(fault) {}

    bool Catalogue(CatalogueVisitor* visitor, CatalogueMeta& meta) {
        in_.Blanks();
        if (!Expect('[')) return false;
        int64_t major = 0, minor = 0;
        if (!Integer(major)) return false;
        if (major != 1) return Fail("not a catalogue of format 1");
        if (!Comma() || !Integer(minor) || !Comma()) return false;
        if (!Meta(meta)) return false;
        if (!visitor) return true;
        visitor->Meta(meta);
        if (!Comma() || !Tree(*visitor)) return false;
        if (visitor->Done()) return true;
        // Later elements are no part of the tree.
        for (;;) {
            in_.Blanks();
            if (in_.Peek() == ']') break;
            if (!Expect(',') || !SkipValue()) return false;
        }
        in_.Skip();
        in_.Blanks();
        if (in_.Peek() != -1) return Fail("text after the end of the catalogue");
        return ReadOk();
    }

private:
    bool ReadOk() {
        if (in_.ReadFailure() == 0) return true;
        return Fail(std::strerror(in_.ReadFailure()));
    }

    bool Fail(std::string reason) { return FailFrom(in_.Offset(), std::move(reason)); }

    bool FailFrom(uint64_t byte, std::string reason) {
        if (fault_.Reason.empty()) {
            fault_.Byte = byte;
            fault_.Reason = in_.ReadFailure() != 0 ? std::strerror(in_.ReadFailure()) : std::move(reason);
        }
        return false;
    }

    bool FailAt(int c, const char* wanted) {
        if (c < 0) return Fail(std::string("the file ends where ") + wanted + " should follow");
        return Fail(std::string("expected ") + wanted);
    }

    bool Expect(char c) {
        in_.Blanks();
        const int got = in_.Peek();
        if (got != static_cast<unsigned char>(c)) return FailAt(got, (std::string("\"") + c + "\"").c_str());
        in_.Skip();
        return true;
    }
    bool Comma() { return Expect(','); }

    bool Integer(int64_t& value) {
        in_.Blanks();
        bool negative = false;
        if (in_.Peek() == '-') {
            negative = true;
            in_.Skip();
        }
        uint64_t magnitude = 0;
        if (in_.TakeDigits(magnitude) == 0) return FailAt(in_.Peek(), "a number");
        int c = in_.Peek();
        // A fraction or exponent is taken and dropped: sizes are whole.
        if (c == '.') {
            in_.Skip();
            if (!Digits()) return false;
            c = in_.Peek();
        }
        if (c == 'e' || c == 'E') {
            in_.Skip();
            if (in_.Peek() == '+' || in_.Peek() == '-') in_.Skip();
            if (!Digits()) return false;
        }
        const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
        if (magnitude > limit) magnitude = limit;
        value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }

    bool Digits() {
        uint64_t ignored = 0;
        if (in_.TakeDigits(ignored) == 0) return FailAt(in_.Peek(), "a digit");
        return true;
    }

    bool Unsigned(uint64_t& value) {
        int64_t signedValue = 0;
        if (!Integer(signedValue)) return false;
        value = signedValue < 0 ? 0 : static_cast<uint64_t>(signedValue);
        return true;
    }

    bool Hex4(uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = in_.Peek();
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return FailAt(c, "four hexadecimal digits");
            }
            code = code * 16 + digit;
            in_.Skip();
        }
        return true;
    }

    // A string, its escapes undone; other bytes as they are.
    bool String(std::string& out) {
        out.clear();
        in_.Blanks();
        if (in_.Peek() != '"') return FailAt(in_.Peek(), "a string");
        in_.Skip();
        for (;;) {
            const int c = in_.TakePlain(out);
            if (c == '"') {
                in_.Skip();
                return true;
            }
            if (c < 0) return Fail("the file ends inside a string");
            if (c != '\\') return Fail("a control code inside a string");
            const uint64_t escape = in_.Offset();
            in_.Skip();
            const int e = in_.Peek();
            in_.Skip();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00 && in_.Peek() == '\\') {
                        in_.Skip();
                        if (in_.Peek() != 'u') return FailAt(in_.Peek(), "the second half of a surrogate pair");
                        in_.Skip();
                        uint32_t low = 0;
                        if (!Hex4(low)) return false;
                        code =
                            low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
                    } else if (code >= 0xD800 && code < 0xE000) {
                        code = 0xFFFD;
                    }
                    AppendUtf8(out, static_cast<char32_t>(code));
                    break;
                }
                case -1: return Fail("the file ends inside a string");
                default: return FailFrom(escape, "an unknown escape in a string");
            }
        }
    }

    bool Literal(const char* word) {
        for (const char* w = word; *w; ++w) {
            if (in_.Peek() != static_cast<unsigned char>(*w)) return FailAt(in_.Peek(), "true, false or null");
            in_.Skip();
        }
        return true;
    }

    // true, or anything else for false (a number or null as ncdu reads them).
    bool Flag(bool& value) {
        in_.Blanks();
        const int c = in_.Peek();
        if (c == 't') {
            value = true;
            return Literal("true");
        }
        value = false;
        return SkipValue();
    }

    bool SkipValue() {
        std::vector<char> open;  // '{' or '[' of each container being skipped
        std::string scratch;
        for (;;) {
            in_.Blanks();
            const int c = in_.Peek();
            if (c == '{' || c == '[') {
                if (open.size() >= DeepestSkipped) return Fail("nested too deeply");
                in_.Skip();
                open.push_back(static_cast<char>(c));
                in_.Blanks();
                if (in_.Peek() != (c == '{' ? '}' : ']')) {
                    if (c == '{' && (!String(scratch) || !Expect(':'))) return false;
                    continue;
                }
                in_.Skip();
                open.pop_back();
            } else if (c == '"') {
                if (!String(scratch)) return false;
            } else if (c == 't') {
                if (!Literal("true")) return false;
            } else if (c == 'f') {
                if (!Literal("false")) return false;
            } else if (c == 'n') {
                if (!Literal("null")) return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                int64_t ignored = 0;
                if (!Integer(ignored)) return false;
            } else {
                return FailAt(c, "a value");
            }
            // A value is done: the next of its container, or the container's end.
            for (;;) {
                if (open.empty()) return true;
                in_.Blanks();
                const int after = in_.Peek();
                if (after == ',') {
                    in_.Skip();
                    if (open.back() == '{' && (!String(scratch) || !Expect(':'))) return false;
                    break;
                }
                if (after != (open.back() == '{' ? '}' : ']')) return FailAt(after, "\",\" or the end of a list");
                in_.Skip();
                open.pop_back();
            }
        }
    }

    bool Meta(CatalogueMeta& meta) {
        in_.Blanks();
        if (!Expect('{')) return false;
        in_.Blanks();
        if (in_.Peek() == '}') {
            in_.Skip();
            return true;
        }
        std::string key;
        for (;;) {
            if (!String(key) || !Expect(':')) return false;
            bool ok = true;
            if (key == "progname") ok = String(meta.Program);
            else if (key == "title") ok = String(meta.Title);
            else if (key == "drive") ok = String(meta.Drive);
            else if (key == "root") ok = String(meta.Root);
            else if (key == "label") ok = String(meta.Label);
            else if (key == "date") ok = String(meta.Date);
            else if (key == "timestamp") ok = Integer(meta.Timestamp);
            else if (key == "free") ok = Integer(meta.FreeBytes);
            else if (key == "files") ok = Integer(meta.Files);
            else if (key == "dirs") ok = Integer(meta.Directories);
            else if (key == "bytes") ok = Integer(meta.Bytes);
            else ok = SkipValue();
            if (!ok) return false;
            in_.Blanks();
            const int c = in_.Peek();
            in_.Skip();
            if (c == '}') return true;
            if (c != ',') return FailAt(c, "\",\" or \"}\"");
        }
    }

    // start: where its "{" stood.
    bool Entry(CatalogueEntry& entry, uint64_t start) {
        entry.Name.clear();
        entry.DosName.clear();
        entry.Description.clear();
        entry.Size = entry.DiskSize = 0;
        entry.Modified = 0;
        entry.NotRegular = entry.OtherFileSystem = entry.ReadError = false;
        bool named = false;
        in_.Blanks();
        if (in_.Peek() == '}') return FailFrom(start, "an entry without a name");
        for (;;) {
            if (!String(key_) || !Expect(':')) return false;
            bool ok = true;
            switch (EntryKey(key_)) {
                case Key::Name:
                    ok = String(entry.Name);
                    named = true;
                    break;
                case Key::Size: ok = Unsigned(entry.Size); break;
                case Key::DiskSize: ok = Unsigned(entry.DiskSize); break;
                case Key::Modified: ok = Integer(entry.Modified); break;
                case Key::NotRegular: ok = Flag(entry.NotRegular); break;
                case Key::ReadError: ok = Flag(entry.ReadError); break;
                case Key::Excluded:
                    ok = String(value_);
                    entry.OtherFileSystem = value_ == "othfs" || value_ == "otherfs";
                    break;
                case Key::DosName: ok = String(entry.DosName); break;
                case Key::Description: ok = String(entry.Description); break;
                case Key::Other: ok = SkipValue(); break;
            }
            if (!ok) return false;
            in_.Blanks();
            const int c = in_.Peek();
            if (c == '}') {
                in_.Skip();
                return named || FailFrom(start, "an entry without a name");
            }
            if (c != ',') return FailAt(c, "\",\" or \"}\"");
            in_.Skip();
        }
    }

    // The root item and everything in it, without recursion.
    bool Tree(CatalogueVisitor& visitor) {
        CatalogueEntry entry;
        int depth = 0;
        for (;;) {
            in_.Blanks();
            int c = in_.Peek();
            if (c == '[') {
                in_.Skip();
                in_.Blanks();
                const uint64_t start = in_.Offset();
                if (!Expect('{') || !Entry(entry, start)) return false;
                if (++depth > DeepestEntry) return Fail("directories nested too deeply");
                visitor.Enter(entry);
            } else if (c == '{') {
                const uint64_t start = in_.Offset();
                in_.Skip();
                if (!Entry(entry, start)) return false;
                visitor.File(entry);
            } else {
                return FailAt(c, depth == 0 ? "the root directory" : "an entry");
            }
            if (visitor.Done()) return true;
            for (;;) {
                if (depth == 0) return true;
                in_.Blanks();
                c = in_.Peek();
                if (c == ',') {
                    in_.Skip();
                    break;
                }
                if (c != ']') return FailAt(c, "\",\" or \"]\"");
                in_.Skip();
                --depth;
                visitor.Leave();
            }
        }
    }

    Input& in_;
    CatalogueFault& fault_;
    std::string key_, value_;
};

}  // namespace

bool ReadCatalogueText(std::string_view text, CatalogueVisitor& visitor, CatalogueFault& fault) {
    Input in(text);
    CatalogueMeta meta;
    return Parser(in, fault).Catalogue(&visitor, meta);
}

bool ReadCatalogueFile(int fd, CatalogueVisitor& visitor, CatalogueFault& fault, std::size_t piece) {
    Input in(fd, piece);
    CatalogueMeta meta;
    return Parser(in, fault).Catalogue(&visitor, meta);
}

bool ReadCatalogueMeta(int fd, CatalogueMeta& meta, CatalogueFault& fault) {
    // The header is near the start: a small piece reads no more than needed.
    Input in(fd, 64 * 1024);
    return Parser(in, fault).Catalogue(nullptr, meta);
}

}  // namespace velmoria
