#include "machine/text_file.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "machine/cp437.hpp"
#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {
constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Whether a line read as text may also stand for a line of other bytes:
// a character the code page lacks reads as "?", a glyph of its control
// range as a control byte.
bool MayStandForOtherBytes(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (c == '?' || byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}
}  // namespace

TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

void TextFile::Attach(std::unique_ptr<ByteStream> stream, bool checked) {
    stream_ = std::move(stream);
    checked_ = checked;
    error_ = 0;
    buffer_.clear();
    position_ = 0;
    ended_ = false;
    pending_.clear();
    handWritten_ = false;
    markLookedFor_ = false;
    inItsForm_ = false;
    endedAtCtrlZ_ = false;
    form_ = TextForm{};
    writeForm_.reset();
    originalsUsed_.clear();
    chunkHasHighByte_ = false;
    lineEnds_ = LineEnds::Dos;
}

void TextFile::ReadHandWritten() {
    handWritten_ = true;
    lineEnds_ = LineEnds::Undecided;
}

void TextFile::ReadInItsForm() {
    inItsForm_ = true;
    while (Fill()) {
    }
    form_ = TextForm{};
    form_.EndsWithCtrlZ = endedAtCtrlZ_;
    std::string_view text = std::string_view(buffer_).substr(position_);
    if (text.starts_with(ByteOrderMark)) {
        form_.ByteOrderMark = true;
        position_ += ByteOrderMark.size();
        text.remove_prefix(ByteOrderMark.size());
    }
    const std::size_t end = text.find_first_of("\r\n");
    form_.LfLineEnds = end != std::string_view::npos && text[end] == '\n';
    lineEnds_ = form_.LfLineEnds ? LineEnds::Lf : LineEnds::Dos;
    if (HasHighByte(text)) {
        Utf8Check check;
        check.Feed(text);
        form_.Utf8 = check.Valid();
    } else {
        // Nothing to tell by; a file with a mark or written on Linux takes
        // UTF-8 for what is added.
        form_.Utf8 = form_.ByteOrderMark || form_.LfLineEnds;
    }
}

std::string TextFile::ReadAllBytes() {
    std::string bytes = buffer_.substr(position_);
    buffer_.clear();
    position_ = 0;
    while (!ended_ && stream_ && error_ == 0) {
        const std::size_t kept = bytes.size();
        bytes.resize(kept + ChunkSize);
        std::size_t got = 0;
        if (int error = stream_->Read(bytes.data() + kept, ChunkSize, got)) {
            bytes.resize(kept);
            Fail(error);
            break;
        }
        bytes.resize(kept + got);
        ended_ = got == 0;
    }
    return bytes;
}

TextForm TextFile::TakeForm() {
    // Only the texts that some line cannot be given back by the rule for.
    std::erase_if(form_.Originals, [](const auto& entry) {
        const std::string byRule = Cp437ToUtf8Text(entry.first);
        for (const std::string& original : entry.second) {
            if (original != byRule) return false;
        }
        return true;
    });
    return std::move(form_);
}

void TextFile::WriteInForm(TextForm form) {
    writeForm_ = std::make_unique<TextForm>(std::move(form));
    originalsUsed_.clear();
    if (writeForm_->ByteOrderMark) Write(ByteOrderMark);
}

void TextFile::Fail(int error) {
    if (checked_) RunTimeError(error);
    if (error_ == 0) error_ = error;
}

int TextFile::Peek() {
    if (position_ < buffer_.size()) return static_cast<unsigned char>(buffer_[position_]);
    buffer_.clear();
    position_ = 0;
    return Fill() ? static_cast<unsigned char>(buffer_[0]) : -1;
}

std::size_t TextFile::ReadPiece(char* into, std::size_t size) {
    if (ended_ || !stream_ || error_ != 0) return 0;
    std::size_t got = 0;
    if (int error = stream_->Read(into, size, got)) {
        Fail(error);
        return 0;
    }
    // Nothing after a Ctrl-Z is ever read, so the text ends there.
    if (const void* z = std::memchr(into, CtrlZ, got)) {
        got = static_cast<const char*>(z) - into;
        ended_ = true;
        endedAtCtrlZ_ = true;
    }
    if (got == 0) ended_ = true;
    return got;
}

bool TextFile::Fill() {
    if (ended_ || !stream_ || error_ != 0) return false;
    const std::size_t kept = buffer_.size();
    // A piece is read into the buffer itself when nothing is kept, as for
    // every chunk of a file read line by line.
    std::string& into = kept == 0 ? buffer_ : piece_;
    into.resize(ChunkSize);
    const std::size_t got = ReadPiece(into.data(), into.size());
    if (kept == 0) {
        buffer_.resize(got);
    } else {
        buffer_.append(piece_, 0, got);
    }
    if (handWritten_) {
        chunkHasHighByte_ = HasHighByte(std::string_view(buffer_).substr(position_));
        lineMayHaveHighByte_ = lineMayHaveHighByte_ || chunkHasHighByte_;
    }
    return got > 0;
}

void TextFile::DropByteOrderMark() {
    markLookedFor_ = true;
    // The mark may come in pieces.
    while (buffer_.size() - position_ < ByteOrderMark.size() && Fill()) {
    }
    if (std::string_view(buffer_).substr(position_).starts_with(ByteOrderMark)) {
        position_ += ByteOrderMark.size();
        chunkHasHighByte_ = HasHighByte(std::string_view(buffer_).substr(position_));
    }
}

std::string TextFile::ReadLine(std::size_t max) {
    std::string line;
    ReadLine(line, max);
    return line;
}

void TextFile::ReadLine(std::string& line, std::size_t max) {
    if (inItsForm_) {
        ReadLineInForm(line, max, true);
    } else if (handWritten_) {
        ReadHandWrittenLine(line, max, nullptr, nullptr);
    } else {
        TakeLine(line, max, nullptr);
    }
}

void TextFile::ReadLine(TextLine& line, std::size_t max) {
    line.FromUtf8 = false;
    line.GlyphCells.clear();
    if (handWritten_ && !inItsForm_) {
        ReadHandWrittenLine(line.Text, max, &line.FromUtf8, &line.GlyphCells);
    } else {
        ReadLine(line.Text, max);
    }
}

void TextFile::ReadLineToMatch(std::string& line, std::size_t max) {
    if (inItsForm_) {
        ReadLineInForm(line, max, false);
    } else {
        ReadLine(line, max);
    }
}

void TextFile::ReadHandWrittenLine(std::string& line, std::size_t max, bool* fromUtf8,
                                   std::vector<std::size_t>* glyphs) {
    if (!markLookedFor_) DropByteOrderMark();
    // The common line, whole in a chunk of ASCII with its line end, in one go.
    if (!chunkHasHighByte_ && lineEnds_ != LineEnds::Undecided && position_ < buffer_.size()) {
        const bool dos = lineEnds_ == LineEnds::Dos;
        const char* begin = buffer_.data() + position_;
        const char* last = buffer_.data() + buffer_.size() - 1;
        const auto* end = static_cast<const char*>(std::memchr(begin, dos ? '\r' : '\n', last - begin));
        if (end) {
            std::size_t text = static_cast<std::size_t>(end - begin);
            position_ += text + 1;
            if (dos && end[1] == '\n') ++position_;
            if (!dos && text > 0 && end[-1] == '\r') --text;
            line.assign(begin, std::min(text, max));
            return;
        }
    }
    // A character takes at most four bytes of UTF-8, so max of them are kept.
    const std::size_t keep = max > std::string::npos / 4 ? max : max * 4;
    Utf8Check check;
    lineMayHaveHighByte_ = chunkHasHighByte_;
    const bool cut = TakeLine(line, keep, &check);
    if (lineMayHaveHighByte_ && HasHighByte(line)) {
        if (!cut) check.Feed(line);
        if (check.Valid()) {
            std::string mapped;
            Utf8ToCp437(line, max, mapped, glyphs);
            line = std::move(mapped);
            if (fromUtf8) *fromUtf8 = true;
            return;
        }
    }
    if (line.size() > max) line.resize(max);
}

void TextFile::ReadLineInForm(std::string& line, std::size_t max, bool keepOriginal) {
    if (!form_.Utf8) {
        TakeLine(line, max, nullptr);
        return;
    }
    const std::size_t keep = max > std::string::npos / 4 ? max : max * 4;
    TakeLine(line, keep, nullptr);
    if (HasHighByte(line)) {
        std::string mapped;
        line.resize(Utf8ToCp437(line, max, mapped, nullptr));
        if (keepOriginal && MayStandForOtherBytes(mapped)) form_.Originals[mapped].push_back(line);
        line = std::move(mapped);
        return;
    }
    if (line.size() > max) line.resize(max);
    // A plain line that reads as the text of an original keeps its place
    // among them.
    if (keepOriginal && MayStandForOtherBytes(line)) form_.Originals[line].push_back(line);
}

const char* TextFile::FindLineEnd(const char* begin, std::size_t left) {
    if (lineEnds_ == LineEnds::Dos) return static_cast<const char*>(std::memchr(begin, '\r', left));
    if (lineEnds_ == LineEnds::Lf) return static_cast<const char*>(std::memchr(begin, '\n', left));
    // The first line end decides for the whole file.
    const char* cr = static_cast<const char*>(std::memchr(begin, '\r', left));
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', cr ? cr - begin : left));
    if (lf) {
        lineEnds_ = LineEnds::Lf;
        return lf;
    }
    if (cr) lineEnds_ = LineEnds::Dos;
    return cr;
}

bool TextFile::TakeLine(std::string& line, std::size_t keep, Utf8Check* check) {
    line.clear();
    bool cut = false;
    bool checkRest = false;
    while (Peek() >= 0) {
        const char* begin = buffer_.data() + position_;
        const std::size_t left = buffer_.size() - position_;
        const char* end = FindLineEnd(begin, left);
        const std::size_t text = end ? static_cast<std::size_t>(end - begin) : left;
        const std::size_t kept = line.size() < keep ? std::min(text, keep - line.size()) : 0;
        line.append(begin, kept);
        if (kept < text) {
            if (!cut && check && HasHighByte(line)) {
                checkRest = true;
                check->Feed(line);
            }
            cut = true;
            if (checkRest) check->Feed(std::string_view(begin + kept, text - kept));
        }
        position_ += text;
        if (end) {
            ++position_;
            if (*end == '\r') {
                if (Peek() == '\n') ++position_;
            } else if (!cut && !line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return cut;
        }
    }
    return cut;
}

bool TextFile::SkipToLineBeginningWith(char first) {
    if (handWritten_ && !markLookedFor_) DropByteOrderMark();
    if (lineEnds_ == LineEnds::Undecided) {
        // The first line end is still to be found, by the way lines are read.
        std::string line;
        while (!AtEnd()) {
            if (buffer_[position_] == first) return true;
            TakeLine(line, 0, nullptr);
        }
        return false;
    }
    // Every line starts after a line end, so only the bytes first that
    // follow one need a look; the two bytes before the buffer are kept
    // across chunks. In DOS text every CR ends a line, an LF right after it
    // included.
    const bool dos = lineEnds_ == LineEnds::Dos;
    const auto startsLine = [dos](char before, char beforeThat) {
        return dos ? before == '\r' || (before == '\n' && beforeThat == '\r') : before == '\n';
    };
    // What is read next starts a line.
    if (position_ < buffer_.size() && buffer_[position_] == first) return true;
    if (position_ == buffer_.size()) {
        buffer_.clear();
        position_ = 0;
    }
    std::size_t from = buffer_.empty() ? 0 : position_ + 1;
    // The two bytes before the buffer, as if a line had ended there.
    char before = '\n';
    char beforeThat = '\r';
    // Skipped chunks are read into the buffer at its full size, so that it
    // is not cleared for each, and never looked at for high bytes.
    std::size_t size = buffer_.size();
    for (;;) {
        const char* data = buffer_.data();
        const auto* found = static_cast<const char*>(std::memchr(data + from, first, size - from));
        while (found) {
            const std::size_t at = static_cast<std::size_t>(found - data);
            const char b1 = at > 0 ? data[at - 1] : before;
            const char b2 = at > 1 ? data[at - 2] : at == 1 ? before : beforeThat;
            if (startsLine(b1, b2)) {
                buffer_.resize(size);
                position_ = at;
                if (handWritten_) chunkHasHighByte_ = HasHighByte(std::string_view(buffer_).substr(position_));
                return true;
            }
            found = static_cast<const char*>(std::memchr(found + 1, first, size - at - 1));
        }
        if (size >= 2) {
            before = data[size - 1];
            beforeThat = data[size - 2];
        } else if (size == 1) {
            beforeThat = before;
            before = data[0];
        }
        buffer_.resize(std::max(buffer_.size(), ChunkSize));
        size = ReadPiece(buffer_.data(), ChunkSize);
        from = 0;
        if (size == 0) {
            buffer_.clear();
            position_ = 0;
            return false;
        }
    }
}

bool TextFile::AtEnd() {
    if (handWritten_ && !markLookedFor_) DropByteOrderMark();
    return Peek() < 0;
}

void TextFile::FlushWrites() {
    if (pending_.empty() || !stream_) return;
    if (error_ == 0) {
        if (int error = stream_->Write(pending_.data(), pending_.size())) Fail(error);
    }
    pending_.clear();
}

void TextFile::Write(std::string_view text) {
    if (!stream_ || error_ != 0) return;
    pending_.append(text);
    // The printer takes every write at once; disk files are written in chunks.
    if (!checked_ || pending_.size() >= ChunkSize) FlushWrites();
}

void TextFile::WriteLine(std::string_view text) {
    if (!writeForm_) {
        std::string line(text);
        line += "\r\n";
        Write(line);
        return;
    }
    std::string line;
    const auto found = writeForm_->Originals.find(text);
    if (found != writeForm_->Originals.end() && originalsUsed_[found->first] < found->second.size()) {
        line = found->second[originalsUsed_[found->first]++];
    } else {
        line = writeForm_->Utf8 ? Cp437ToUtf8Text(text) : std::string(text);
    }
    // A CR right before the LF would be taken for part of the line end.
    if (writeForm_->LfLineEnds && !line.ends_with('\r')) {
        line += '\n';
    } else {
        line += "\r\n";
    }
    Write(line);
}

void TextFile::BeginJob() {
    FlushWrites();
    if (!stream_ || error_ != 0) return;
    if (int error = stream_->BeginJob()) Fail(error);
}

void TextFile::EndJob() {
    FlushWrites();
    if (!stream_) return;
    // Ended after a failure too: what the job holds is let go.
    const int error = stream_->EndJob();
    if (error != 0 && error_ == 0) Fail(error);
}

void TextFile::Close() {
    if (!stream_) return;
    if (writeForm_ && writeForm_->EndsWithCtrlZ) Write(std::string_view(&CtrlZ, 1));
    FlushWrites();
    if (error_ == 0) {
        if (int error = stream_->Commit()) Fail(error);
    }
    stream_.reset();
}

std::string TextFile::Describe() const { return stream_ ? stream_->Describe() : std::string(); }

}  // namespace velmoria
