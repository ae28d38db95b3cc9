#pragma once
// A length-counted byte string (code page 437) with a fixed maximum: a longer
// value is cut to the maximum without notice, as the stored file formats expect.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmoria {

template <std::size_t N>
class BoundedString {
public:
    static constexpr std::size_t Capacity = N;

    BoundedString() = default;
    BoundedString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
    // clang-format off
    BoundedString& operator=(std::string_view text) { Assign(text); return *this; }
    // clang-format on

    void Assign(std::string_view text) { text_.assign(text.substr(0, N)); }
    void Append(std::string_view text) { text_.append(text.substr(0, N - text_.size())); }
    // clang-format off
    void Append(char c) { if (text_.size() < N) text_.push_back(c); }
    // clang-format on
    void Clear() { text_.clear(); }

    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    operator std::string_view() const { return text_; }  // NOLINT
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t i) const { return text_[i]; }
    // Editing in place (the field editor) keeps the bound itself.
    std::string& raw() { return text_; }

    friend bool operator==(const BoundedString& a, std::string_view b) { return a.text_ == b; }

private:
    std::string text_;
};

}  // namespace velmoria
