#pragma once
// A catalogue kept as data while it is printed, to be searched later. The
// keeping itself is the host's (it walks the host tree the drive stands
// for); the program only starts it with what the header shows and ends it
// with the catalogue.
#include <cstdint>
#include <memory>
#include <string>

#include "machine/dos_services.hpp"

namespace velmoria {

struct KeepRequest {
    std::string Title;
    char DriveLetter = 'C';
    std::string Label;
    int64_t FreeBytes = -1;
    DosDateTime When;
};

class KeptCatalogue {
public:
    // One not finished (a catalogue cut short) leaves nothing behind.
    virtual ~KeptCatalogue() = default;
    // Waits for it to be complete and gives it its name; empty when kept,
    // else why it was not.
    virtual std::string Finish() = 0;
};

class CatalogueKeeper {
public:
    virtual ~CatalogueKeeper() = default;
    // Null, with why in problem, when it cannot even begin.
    virtual std::unique_ptr<KeptCatalogue> Start(const KeepRequest& request, std::string& problem) = 0;
};

}  // namespace velmoria
