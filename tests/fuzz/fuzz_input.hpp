#pragma once
// Splits a fuzzer's bytes into the choices that steer a target and the text
// it feeds; a target hands the text to a TextFile through a MemoryStream in
// pieces of varying size, so that every buffer boundary gets tried.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "memory_stream.hpp"

namespace velmoria {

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

}  // namespace velmoria
