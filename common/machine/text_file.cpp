#include "text_file.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cp437.hpp"
#include "runtime_error.hpp"

namespace {
constexpr std::size_t ChunkSize = 64 * 1024;
}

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
    chunkHasHighByte_ = false;
    lineEnds_ = LineEnds::Dos;
}

void TextFile::ReadHandWritten() {
    handWritten_ = true;
    lineEnds_ = LineEnds::Undecided;
}

void TextFile::Fail(int error) {
    if (checked_) RunTimeError(error);
    if (error_ == 0) error_ = error;
}

int TextFile::Peek() {
    if (position_ < buffer_.size()) return static_cast<unsigned char>(buffer_[position_]);
    if (ended_ || !stream_ || error_ != 0) return -1;
    buffer_.resize(ChunkSize);
    position_ = 0;
    std::size_t got = 0;
    if (int error = stream_->Read(buffer_.data(), buffer_.size(), got)) {
        buffer_.clear();
        Fail(error);
        return -1;
    }
    // Nothing after a Ctrl-Z is ever read, so the text ends there.
    if (const void* z = std::memchr(buffer_.data(), CtrlZ, got)) {
        got = static_cast<const char*>(z) - buffer_.data();
        ended_ = true;
    }
    buffer_.resize(got);
    if (handWritten_) {
        chunkHasHighByte_ = HasHighByte(buffer_);
        lineMayHaveHighByte_ = lineMayHaveHighByte_ || chunkHasHighByte_;
    }
    if (got == 0) {
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(buffer_[0]);
}

std::string TextFile::ReadLine(std::size_t max) {
    std::string line;
    ReadLine(line, max);
    return line;
}

void TextFile::ReadLine(std::string& line, std::size_t max) {
    if (!handWritten_) {
        TakeLine(line, max, nullptr);
        return;
    }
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
            line = Utf8ToCp437(line, max);
            return;
        }
    }
    if (line.size() > max) line.resize(max);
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

bool TextFile::AtEnd() { return Peek() < 0; }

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
    std::string line(text);
    line += "\r\n";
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
    FlushWrites();
    if (error_ == 0) {
        if (int error = stream_->Commit()) Fail(error);
    }
    stream_.reset();
}

std::string TextFile::Describe() const { return stream_ ? stream_->Describe() : std::string(); }
