#pragma once
// Where the end-to-end tests find the programs they run.
#include <string>

namespace velmoria {

// A program of the suite in the build's bin folder: ProgramPath("menu").
inline std::string ProgramPath(const std::string& name) { return std::string(SUITE_BIN_DIR) + "/" + name; }

// The console test driver (tests/support/console_driver.cpp).
inline std::string ConsoleDriverPath() { return CONSOLE_DRIVER_PATH; }

}  // namespace velmoria
