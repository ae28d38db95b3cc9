// The page groups blanked out of a document that comes in pieces of any size.
#include "pdf_page_groups.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace velmoria;

namespace {

TEST(PdfPageGroups, BlankedInPlaceWhereverThePiecesAreCut) {
    const std::string mark(PageGroupBlanker::Mark);
    std::string blanks;
    for (char c : mark) blanks += c == '\n' ? '\n' : ' ';
    const std::string document = "2 0 obj\n<< /Type /Page\n" + mark + "   /Resources 3 0 R\n>>\n" +
                                 "5 0 obj\n<< /Type /Page\n" + mark + mark + ">>\n   /Group";
    const std::string expected = "2 0 obj\n<< /Type /Page\n" + blanks + "   /Resources 3 0 R\n>>\n" +
                                 "5 0 obj\n<< /Type /Page\n" + blanks + blanks + ">>\n   /Group";
    for (size_t piece = 1; piece <= document.size(); ++piece) {
        std::string out;
        PageGroupBlanker blanker([&out](std::string_view bytes) {
            out.append(bytes);
            return true;
        });
        for (size_t at = 0; at < document.size(); at += piece) {
            ASSERT_TRUE(blanker.Write(std::string_view(document).substr(at, piece)));
        }
        ASSERT_TRUE(blanker.Flush());
        EXPECT_EQ(out, expected) << "pieces of " << piece;
    }
}

TEST(PdfPageGroups, AFailedWriteIsReported) {
    PageGroupBlanker blanker([](std::string_view) { return false; });
    const std::string bytes(1000, 'x');
    EXPECT_FALSE(blanker.Write(bytes));
    PageGroupBlanker held([](std::string_view) { return false; });
    EXPECT_TRUE(held.Write("x"));
    EXPECT_FALSE(held.Flush());
}

}  // namespace
