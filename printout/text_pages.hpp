#pragma once
// The pages as UTF-8 text, for a look in a terminal or a pager: one text
// line per printed line, at the column its characters were struck in (a
// column being a cell of the pitch they were struck at), blank lines for
// line feeds that printed nothing, and a line holding only a form feed
// between pages. A character struck over another replaces it, except a
// space, which strikes nothing.
#include <string>
#include <vector>

#include "print_page.hpp"

namespace velmoria {

class TextPages : public PageSink {
public:
    explicit TextPages(WriteBytes write) : write_(std::move(write)) {}

    void BeginPage(const PageSize& size) override;
    void Line(const PrintedLine& line) override;
    void EndPage() override;

    // False once a write has failed; nothing more is written then.
    bool Good() const { return good_; }
    // True until a page has begun: the printer printed nothing.
    bool Empty() const { return firstPage_; }

private:
    void Write(std::string_view bytes);

    WriteBytes write_;
    bool good_ = true;
    bool firstPage_ = true;
    int32_t nextRow_ = 0;
    std::vector<PrintedCell> sorted_;
    std::u32string columns_;
    std::string text_;
};

}  // namespace velmoria
