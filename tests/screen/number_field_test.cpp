#include "screen/number_field.hpp"

#include <gtest/gtest.h>

using namespace velmoria;

namespace {

TEST(NumberInField, FitsAsItIsOrInTheSmallestUnitThatLetsIt) {
    constexpr uint64_t Ki = 1024, Mi = Ki * Ki, Gi = Mi * Ki, Ti = Gi * Ki;
    const struct {
        uint64_t value;
        std::size_t width;
        char unit;
        const char* expected;
    } cases[] = {
        {0, 7, 0, "      0"},
        {9999999, 7, 0, "9999999"},
        {10000000, 7, 0, "  9765K"},
        {999999 * Ki + 1023, 7, 0, "999999K"},  // rounded down, never up into the next unit
        {1000000 * Ki, 7, 0, "   976M"},
        {3 * Gi, 7, 0, "  3072M"},
        {5000000000000, 7, 0, "  4656G"},
        {999999, 7, 'K', "999999K"},
        {1000000, 7, 'K', "   976M"},
        {72207040, 7, 'K', " 70514M"},
        {2000000000000 / Ki, 7, 'K', "  1862G"},
        {99999999, 9, 'K', "99999999K"},
        {100000000, 9, 'K', "   97656M"},
        {5 * Ti * Ki, 7, 0, "  5120T"},
        {UINT64_MAX, 7, 0, " 16383P"},  // past T a 64-bit count still fits
        {UINT64_MAX, 5, 0, "  15E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberInField(c.value, c.width, c.unit), c.expected) << c.value << " in " << c.width;
    }
}

}  // namespace
