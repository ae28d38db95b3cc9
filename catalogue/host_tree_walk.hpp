#pragma once
// The walk a kept catalogue is made by: every entry below a host directory,
// depth first, files before the directories of each level, with the DOS
// names the suite gives them and the descriptions of their INFO.DIR. It
// stays on the root's file system and holds one level's listing at a time
// per level, so its memory does not grow with the disk.
#include <atomic>
#include <string>

#include "catalogue_writer.hpp"

namespace velmoria {

// Writes the root and everything below it. False, with a message in error,
// when the root cannot be opened or stop was set (then error is empty).
bool WalkHostTree(const std::string& root, CatalogueWriter& writer, const std::atomic<bool>& stop, std::string& error);

}  // namespace velmoria
