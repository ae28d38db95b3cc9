#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue_program.hpp"

int main(int argc, char** argv) {
    using namespace velmoria;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CatalogueStreams streams;
    if (const char* keep = std::getenv("INVENTORY_KEEP")) streams.Keep = keep;
    if (const char* drives = std::getenv("DOS_DRIVES")) streams.Drives = drives;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) streams.Start = cwd;
    return RunCatalogue(ParseCatalogueOptions(arguments), streams);
}
