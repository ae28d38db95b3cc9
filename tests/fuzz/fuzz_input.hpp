#pragma once
// Splits a fuzzer's bytes into the choices that steer a target and the text
// it feeds, and hands text to a TextFile in pieces of varying size, so that
// every buffer boundary gets tried.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text_file.hpp"

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : text_(reinterpret_cast<const char*>(data), size) {}
    // One byte of the input as a choice, 0 once the input is used up.
    uint8_t Choice() {
        if (text_.empty()) return 0;
        const auto c = static_cast<uint8_t>(text_.front());
        text_.remove_prefix(1);
        return c;
    }
    std::string_view Rest() const { return text_; }

private:
    std::string_view text_;
};

// Gives out its text at most piece bytes a read.
class PieceStream : public ByteStream {
public:
    PieceStream(std::string_view text, std::size_t piece) : text_(text), piece_(std::max<std::size_t>(piece, 1)) {}
    int Read(char* buffer, std::size_t size, std::size_t& got) override {
        got = std::min({size, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, got);
        at_ += got;
        return 0;
    }
    int Write(const char*, std::size_t) override { return 5; }
    int Commit() override { return 0; }
    std::string Describe() const override { return "fuzz input"; }

private:
    std::string_view text_;
    std::size_t piece_;
    std::size_t at_ = 0;
};
