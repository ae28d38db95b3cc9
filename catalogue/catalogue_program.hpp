#pragma once
// catalogue: the kept disk catalogues listed, searched, exported and added to.
#include <cstdio>
#include <string>
#include <string_view>

#include "catalogue_options.hpp"

namespace velmoria {

struct CatalogueStreams {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    // INVENTORY_KEEP, DOS_DRIVES and the start directory, as the process has them.
    std::string Keep, Drives, Start = "/";
};

// The exit code: 0 done (find: something found), 1 nothing found, 2 trouble.
int RunCatalogue(const CatalogueOptions& options, const CatalogueStreams& streams);

// A name as a terminal shows it safely: valid UTF-8 as it is, every other
// byte, control codes and the backslash itself as \xNN (\\).
std::string ShownName(std::string_view bytes);

}  // namespace velmoria
