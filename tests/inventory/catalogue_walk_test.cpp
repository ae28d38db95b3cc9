#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_walk.hpp"

using namespace velmoria;

namespace {

TEST(FileOrder, NameComparison) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    const Case cases[] = {
        {"A.B", "AB", true},        // "." is below every letter and digit
        {"READ", "READ.ME", true},  // a prefix comes first
        {"READ.ME", "READ", false}, {"B", "A.TXT", false},    {"_X", "ZZ", false},  // by code: "_" (5Fh) after "Z"
        {"1.TXT", "A", true},       {"\x80.TXT", "Z", false},  // bytes above 7Fh are high, not negative
        {"SAME", "SAME", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NameBefore(c.a, c.b), c.before) << c.a << " vs " << c.b;
}

TEST(FileOrder, SortGivesTheInsertionOrder) {
    // Equal names: each new one goes in front of those already listed, also
    // where the names came in ascending order (as a search gives them). The
    // size of a file is its place in the search.
    struct Case {
        std::vector<std::string> found;
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
    };
    const Case cases[] = {
        {{"ZED", "AB", "DUP", "A.B", "DUP", "READ.ME", "DUP", "READ"},
         {"A.B", "AB", "DUP", "DUP", "DUP", "READ", "READ.ME", "ZED"},
         {3, 1, 6, 4, 2, 7, 5, 0}},
        {{"A.B", "AB", "DUP", "DUP", "ZED"}, {"A.B", "AB", "DUP", "DUP", "ZED"}, {0, 1, 3, 2, 4}},
        {{"A.B", "AB", "READ", "ZED"}, {"A.B", "AB", "READ", "ZED"}, {0, 1, 2, 3}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        FileNodeList files;
        for (const std::string& name : c.found) {
            FileNode node;
            node.SetName(name);
            node.Size = files.size();
            files.push_back(node);
        }
        SortFileList(files);
        std::vector<std::string> names;
        std::vector<uint64_t> sizes;
        for (const auto& f : files) {
            names.push_back(std::string(f.Name()));
            sizes.push_back(f.Size);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(sizes, c.sizes) << testing::PrintToString(c.found);
    }
}

}  // namespace
