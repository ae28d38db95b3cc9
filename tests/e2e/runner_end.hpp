#pragma once
// The end of a run of runner_driver, for the tests that drive it.
#include <gtest/gtest.h>

#include <string>

#include "vterm_terminal.hpp"

namespace velmoria {

// From the child's closing prompt: a key brings the driver back with the
// command's result, and one more ends the driver normally.
inline void ExpectBackWithResult(VtermTerminal& term, int result) {
    term.SendText("x");
    ASSERT_TRUE(term.WaitForText("Back with result " + std::to_string(result))) << term.ScreenText();
    term.SendText("x");
    const auto end = term.WaitExit();
    ASSERT_TRUE(end) << term.ScreenText();
    EXPECT_EQ(Describe(*end), "exit 0");
}

}  // namespace velmoria
