#include "golden_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmoria {

namespace {

bool Rewriting() {
    const char* value = std::getenv("SUITE_REWRITE_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

}  // namespace

void ExpectGoldenFile(const std::string& path, const std::string& actual) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string expected = text.str();
    if (in && expected == actual) return;
    if (Rewriting()) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
        out.close();
        if (!out) {
            ADD_FAILURE() << "could not rewrite the golden file " << path;
            return;
        }
        std::cout << "[ REWROTE  ] " << path << '\n';
        ::testing::Test::RecordProperty("rewritten_golden_file", path);
        return;
    }
    if (!in) {
        ADD_FAILURE() << "no golden file " << path << " (SUITE_REWRITE_GOLDEN=1 writes it)";
        return;
    }
    EXPECT_EQ(actual, expected) << "differs from the golden file " << path
                                << " (SUITE_REWRITE_GOLDEN=1 rewrites it with the actual bytes)";
}

}  // namespace velmoria
