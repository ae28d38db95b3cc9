#pragma once
// The pages as a PDF document: every character in a monospace font found
// through fontconfig, centred in its cell (and narrowed to fit a narrower
// one, as condensed print narrows it), so that columns line up exactly at
// every pitch; the text stays selectable and searchable. Each page is
// written out when it ends.
//
// Each page goes on one sheet. Scaled to fit, the printer's page (its
// 8-inch line, the page length it was begun with) is placed inside a margin
// of 0.2 inch, where office printers cannot print, and made smaller only as
// far as that margin needs; at its exact size it starts at the sheet's top,
// its line centred across the sheet.
#include <memory>
#include <string>

#include "print_page.hpp"

namespace velmoria {

class PdfPages : public PageSink {
public:
    // Nullptr, and the reason in error, when no usable font is found.
    static std::unique_ptr<PdfPages> Open(WriteBytes write, SheetSize sheet, bool exactSize, std::string& error);
    ~PdfPages() override;
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    void BeginPage(const PageSize& size) override;
    void Line(const PrintedLine& line) override;
    void EndPage() override;

    // Completes the document. False, with the reason, when it could not be
    // written; also false, with an empty reason, when there was no page.
    bool Finish(std::string& error);

    struct State;

private:
    explicit PdfPages(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace velmoria
