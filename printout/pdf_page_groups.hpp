#pragma once
// cairo marks every page as a transparency group, though nothing on these
// pages is transparent; a print server that turns the PDF into PostScript
// then has to make each page one picture, and the text is gone. The mark
// is overwritten with blanks of the same length on its way out, so that
// every offset the document's cross-reference table gives stays right.
#include <string>
#include <string_view>

#include "print_page.hpp"

namespace velmoria {

class PageGroupBlanker {
public:
    explicit PageGroupBlanker(WriteBytes write) : write_(std::move(write)) {}

    // The bytes in any pieces; a mark may be cut between two of them.
    bool Write(std::string_view bytes) {
        held_.append(bytes);
        Blank(held_);
        // What could still be the start of a mark waits for the next bytes.
        if (held_.size() < Mark.size()) return true;
        const size_t ready = held_.size() - (Mark.size() - 1);
        const bool ok = write_(std::string_view(held_).substr(0, ready));
        held_.erase(0, ready);
        return ok;
    }

    // At the end of the document: what was held back.
    bool Flush() {
        const bool ok = held_.empty() || write_(held_);
        held_.clear();
        return ok;
    }

    // The page's group as cairo writes it.
    static constexpr std::string_view Mark =
        "   /Group <<\n"
        "      /Type /Group\n"
        "      /S /Transparency\n"
        "      /I true\n"
        "      /CS /DeviceRGB\n"
        "   >>\n";

private:
    static void Blank(std::string& bytes) {
        for (size_t at = bytes.find(Mark); at != std::string::npos; at = bytes.find(Mark, at + Mark.size())) {
            for (size_t i = at; i < at + Mark.size(); ++i) {
                if (bytes[i] != '\n') bytes[i] = ' ';
            }
        }
    }

    WriteBytes write_;
    std::string held_;
};

}  // namespace velmoria
