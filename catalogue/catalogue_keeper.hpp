#pragma once
// inventory's catalogues kept in a directory (INVENTORY_KEEP): each is
// walked on the host beside the printing, on a thread of its own, and
// takes its name when both are done.
#include <memory>
#include <string>

#include "catalogue_keep.hpp"
#include "catalogue_writer.hpp"
#include "linux/dos/dos_drives.hpp"

namespace velmoria {

// "2026-12-31T21:05:07".
std::string CatalogueDate(const DosDateTime& when);

// The header every kept catalogue of a host directory starts with; the
// drive is empty when root is not the root of one.
CatalogueHeader HeaderFor(std::string program, std::string root, const DriveTable& drives, std::string title,
                          std::string label, int64_t freeBytes, const DosDateTime& when);

std::unique_ptr<CatalogueKeeper> MakeCatalogueKeeper(std::string directory, DriveTable drives);

// From INVENTORY_KEEP and DOS_DRIVES; null when INVENTORY_KEEP is unset or empty.
std::unique_ptr<CatalogueKeeper> CatalogueKeeperFromEnvironment();

}  // namespace velmoria
