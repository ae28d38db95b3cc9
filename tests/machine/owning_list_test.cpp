#include "machine/owning_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoria {
namespace {

struct Item {
    int Value = 0;
    std::unique_ptr<Item> Next;
};

using Items = OwningList<Item>;

Items Make(std::initializer_list<int> values) {
    Items list;
    for (int v : values) list.Append().Value = v;
    return list;
}

// The walk from the head, so a test sees the links and not only the count.
std::vector<int> Walk(const Items& list) {
    std::vector<int> out;
    for (const Item* e = list.Head(); e; e = e->Next.get()) out.push_back(e->Value);
    return out;
}

TEST(OwningList, RemoveKeepsLinksTailAndCountTogether) {
    struct Case {
        int remove;  // position from 1
        std::vector<int> left;
    };
    for (const Case& c : {Case{1, {2, 3}}, Case{2, {1, 3}}, Case{3, {1, 2}}}) {
        Items list = Make({1, 2, 3});
        ASSERT_NE(list.Remove(*list.At(c.remove)), nullptr) << c.remove;
        // An append after removing the tail must link from the new tail.
        list.Append().Value = 9;
        std::vector<int> expected = c.left;
        expected.push_back(9);
        EXPECT_EQ(Walk(list), expected) << c.remove;
        EXPECT_EQ(list.Count(), 3) << c.remove;
        EXPECT_EQ(list.Tail()->Value, 9) << c.remove;
    }

    Items one = Make({5});
    one.Remove(*one.Head());
    EXPECT_TRUE(one.Empty());
    EXPECT_EQ(one.Head(), nullptr);
    EXPECT_EQ(one.Tail(), nullptr);
    one.Append().Value = 6;
    EXPECT_EQ(Walk(one), std::vector<int>{6});
}

TEST(OwningList, RemoveOfAForeignEntryChangesNothing) {
    Items list = Make({1, 2});
    Item stranger;
    EXPECT_EQ(list.Remove(stranger), nullptr);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.Count(), 2);
}

TEST(OwningList, AtNumbersFromOneAndIsNullOutside) {
    const Items list = Make({10, 20, 30});
    EXPECT_EQ(list.At(0), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.At(1)->Value, 10);
    EXPECT_EQ(list.At(3)->Value, 30);
    EXPECT_EQ(list.At(4), nullptr);
}

TEST(OwningList, MoveHandsOverTheWholeListAndLeavesAnEmptyOne) {
    Items from = Make({1, 2});
    Items to = Make({7, 8, 9});
    to = std::move(from);
    EXPECT_EQ(Walk(to), (std::vector<int>{1, 2}));
    EXPECT_EQ(to.Count(), 2);
    to.Append().Value = 3;
    EXPECT_EQ(Walk(to), (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(from.Empty());
    EXPECT_EQ(from.Tail(), nullptr);
    from.Append().Value = 4;
    EXPECT_EQ(Walk(from), std::vector<int>{4});
}

}  // namespace
}  // namespace velmoria
