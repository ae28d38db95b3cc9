#include "status_corner.hpp"

#include <gtest/gtest.h>

using namespace velmoria;

namespace {

TEST(StatusCorner, TimeAndDateTexts) {
    const struct {
        DosTime time;
        const char* text;
    } times[] = {
        {{10, 5, 7, 0}, " 10:05:07 "},
        {{0, 0, 0, 0}, " 00:00:00 "},
        {{23, 59, 59, 99}, " 23:59:59 "},
    };
    for (const auto& c : times) EXPECT_EQ(FormatTime(c.time), c.text);
    const struct {
        DosDate date;
        const char* text;
    } dates[] = {
        {{2024, 3, 5, 0}, " 5/ 3/2024"},
        {{1999, 12, 31, 0}, "31/12/1999"},
        {{2000, 10, 1, 0}, " 1/10/2000"},
    };
    for (const auto& c : dates) EXPECT_EQ(FormatDate(c.date), c.text);
}

}  // namespace
