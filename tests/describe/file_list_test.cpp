#include <gtest/gtest.h>

#include "file_list.hpp"

namespace {

TEST(DescribeFileList, AppendsInOrderAndFindsByNumber) {
    FileList list;
    EXPECT_EQ(FileEntryAt(list, 1), nullptr);
    AppendFileEntry(list, "ONE.TXT");
    AppendFileEntry(list, "TWO.TXT");
    FileEntry& third = AppendFileEntry(list, "THREE.TXT");
    EXPECT_EQ(list.Count, 3);
    EXPECT_EQ(list.Tail, &third);
    EXPECT_EQ(FileEntryAt(list, 2)->Name.str(), "TWO.TXT");
    EXPECT_EQ(FileEntryAt(list, 3)->Description.str(), " -- ");
    EXPECT_EQ(FileEntryAt(list, 0), nullptr);
    EXPECT_EQ(FileEntryAt(list, 4), nullptr);
}

TEST(DescribeFileList, LongListIsFreedWithoutDeepRecursion) {
    FileList list;
    for (int i = 0; i < 500000; ++i) AppendFileEntry(list, "F.TXT");
    EXPECT_EQ(list.Count, 500000);
}  // a recursive release of the chain would overflow the stack here

}  // namespace
