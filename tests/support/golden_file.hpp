#pragma once
// Byte-exact golden files. With SUITE_REWRITE_GOLDEN=1 in the environment a
// differing (or missing) golden file is written over with the actual bytes
// and the test reports the file it rewrote instead of failing: for a change
// of output made on purpose, to be read in the diff before it is committed.
#include <string>

namespace velmoria {

// The test fails (non-fatally) when the file does not hold exactly actual.
void ExpectGoldenFile(const std::string& path, const std::string& actual);

}  // namespace velmoria
