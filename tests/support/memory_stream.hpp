#pragma once
// A byte stream held in memory, so that a file format's reading and writing
// can run without a disk. Reads hand out at most piece bytes at a time, so
// that a reader meets every buffer boundary it could meet on a disk; writes
// reach the sink only on Commit, as a safe save's do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "machine/text_file.hpp"

namespace velmoria {

class MemoryStream : public ByteStream {
public:
    // Reads text; every write fails with access denied.
    explicit MemoryStream(std::string_view text, std::size_t piece = SIZE_MAX)
        : text_(text), piece_(std::max<std::size_t>(piece, 1)) {}
    // Reads nothing; what is written and committed is appended to sink.
    explicit MemoryStream(std::string& sink) : sink_(&sink) {}

    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = std::min({size, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, got);
        at_ += got;
        return 0;
    }
    int Write(const char* data, std::size_t size) override {
        if (sink_ == nullptr) return 5;
        pending_.append(data, size);
        return 0;
    }
    int Commit() override {
        if (sink_ != nullptr) sink_->append(pending_);
        pending_.clear();
        return 0;
    }
    std::string Describe() const override { return "memory"; }

private:
    std::string text_;
    std::size_t piece_ = SIZE_MAX;
    std::size_t at_ = 0;
    std::string* sink_ = nullptr;
    std::string pending_;
};

// A checked text file that reads text, piece bytes at a time at most.
inline TextFile MemoryTextFile(std::string_view text, std::size_t piece = SIZE_MAX) {
    return TextFile(std::make_unique<MemoryStream>(text, piece), true);
}

// A checked text file whose lines go to sink when it is closed.
inline TextFile MemoryTextSink(std::string& sink) { return TextFile(std::make_unique<MemoryStream>(sink), true); }

}  // namespace velmoria
