// Any bytes as printer input, in pieces of any size: pages come begun and
// ended in turn, every cell is a printable byte inside its page, and the
// text rendering takes whatever the printer makes of it.
#include <cstdlib>

#include "fuzz_input.hpp"
#include "printer_model.hpp"
#include "text_pages.hpp"

using namespace velmoria;

namespace {

class CheckedPages : public PageSink {
public:
    explicit CheckedPages(PageSink& next) : next_(next) {}
    void BeginPage(const PageSize& size) override {
        if (open_ || size.Width <= 0 || size.Height <= 0) std::abort();
        open_ = true;
        size_ = size;
        next_.BeginPage(size);
    }
    void Line(const PrintedLine& line) override {
        // No line reaches past its page's end, but at the top of a page too short for one.
        if (!open_ || line.Top < 0 || (line.Top > 0 && line.Top + PrintHeadHeight > size_.Height)) std::abort();
        for (const PrintedCell& cell : line.Cells) {
            if (cell.Byte < 0x20 || cell.Width <= 0 || cell.Left < 0) std::abort();
        }
        next_.Line(line);
    }
    void EndPage() override {
        if (!open_) std::abort();
        open_ = false;
        next_.EndPage();
    }
    bool Open() const { return open_; }

private:
    PageSink& next_;
    PageSize size_;
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::size_t piece = 1 + input.Choice() % 64;
    TextPages text([](std::string_view) { return true; });
    CheckedPages pages(text);
    {
        // Pages scaled to fit their sheets, or ending where a sheet of up to 14 inches does.
        const int32_t sheet = (input.Choice() & 1) != 0 ? 0 : 27 * (1 + input.Choice() % 112);
        PrinterModel printer(pages, sheet);
        std::string_view bytes = input.Rest();
        while (!bytes.empty()) {
            const std::size_t n = std::min(piece, bytes.size());
            printer.Feed(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
        printer.Finish();
    }
    if (pages.Open()) std::abort();  // the end of the input ends the last page
    return 0;
}
