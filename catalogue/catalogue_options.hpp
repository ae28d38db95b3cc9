#pragma once
// catalogue's command line.
#include <string>
#include <vector>

namespace velmoria {

struct CatalogueOptions {
    enum class Action { List, Find, Export, Add, Help, Version, Usage };
    Action What = Action::Usage;
    std::string Directory;  // --dir; empty: INVENTORY_KEEP
    // find
    std::vector<std::string> Patterns;
    bool Regex = false;
    std::string Description;  // --description; empty when not asked
    // export
    bool Html = false;
    std::string Catalogue;  // empty: the latest kept
    // add
    std::string Path, Label, Title;
    // With Action::Usage: what is wrong with the command line.
    std::string Problem;
};

CatalogueOptions ParseCatalogueOptions(const std::vector<std::string>& arguments);

std::string CatalogueHelp();

}  // namespace velmoria
