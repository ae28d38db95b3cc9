#include "catalogue_options.hpp"

namespace velmoria {

namespace {

CatalogueOptions Wrong(std::string problem) {
    CatalogueOptions options;
    options.What = CatalogueOptions::Action::Usage;
    options.Problem = std::move(problem);
    return options;
}

}  // namespace

CatalogueOptions ParseCatalogueOptions(const std::vector<std::string>& arguments) {
    using Action = CatalogueOptions::Action;
    CatalogueOptions options;
    if (arguments.empty()) return Wrong("no command given");
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h") {
        options.What = Action::Help;
        return options;
    }
    if (command == "--version") {
        options.What = Action::Version;
        return options;
    }
    if (command == "list") {
        options.What = Action::List;
    } else if (command == "find") {
        options.What = Action::Find;
    } else if (command == "export") {
        options.What = Action::Export;
    } else if (command == "add") {
        options.What = Action::Add;
    } else {
        return Wrong("unknown command: " + command);
    }
    bool csv = false;
    bool onlyOperands = false;
    std::vector<std::string> operands;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        if (onlyOperands || word.empty() || word[0] != '-' || word == "-") {
            operands.push_back(word);
        } else if (word == "--") {
            onlyOperands = true;
        } else if (word == "--dir") {
            if (!value(options.Directory)) return Wrong("--dir needs a directory");
        } else if (word == "--regex" && options.What == Action::Find) {
            options.Regex = true;
        } else if (word == "--description" && options.What == Action::Find) {
            if (!value(options.Description) || options.Description.empty()) return Wrong("--description needs a text");
        } else if (word == "--csv" && options.What == Action::Export) {
            csv = true;
        } else if (word == "--html" && options.What == Action::Export) {
            options.Html = true;
        } else if (word == "--label" && options.What == Action::Add) {
            if (!value(options.Label)) return Wrong("--label needs a label");
        } else if (word == "--title" && options.What == Action::Add) {
            if (!value(options.Title)) return Wrong("--title needs a title");
        } else {
            return Wrong("unknown option for " + command + ": " + word);
        }
    }
    switch (options.What) {
        case Action::List:
            if (!operands.empty()) return Wrong("list takes no operands");
            break;
        case Action::Find:
            if (operands.empty() && options.Description.empty()) return Wrong("find needs a pattern or --description");
            options.Patterns = std::move(operands);
            break;
        case Action::Export:
            if (csv == options.Html) return Wrong("export needs one of --csv and --html");
            if (operands.size() > 1) return Wrong("export takes one catalogue");
            if (!operands.empty()) options.Catalogue = operands[0];
            break;
        case Action::Add:
            if (operands.size() != 1) return Wrong("add needs one directory");
            options.Path = operands[0];
            break;
        default: break;
    }
    return options;
}

std::string CatalogueHelp() {
    return "Usage: catalogue list [--dir DIR]\n"
           "       catalogue find [--dir DIR] [--regex] [--description TEXT] [PATTERN...]\n"
           "       catalogue export --csv|--html [--dir DIR] [CATALOGUE]\n"
           "       catalogue add PATH [--label LABEL] [--title TITLE] [--dir DIR]\n"
           "Lists and searches the disk catalogues kept by inventory (and by add),\n"
           "and exports them as CSV or HTML.\n"
           "\n"
           "  list         one line per catalogue: date, label, title, root, files,\n"
           "               directories, bytes\n"
           "  find         entries whose host or DOS name matches a shell PATTERN (any\n"
           "               case), or an extended regular expression with --regex, and\n"
           "               whose description holds TEXT; exit 1 when none does\n"
           "  export       one catalogue (a file, or its name in DIR; the latest when\n"
           "               none is named) on standard output\n"
           "  add          catalogues the directory PATH without printing it\n"
           "\n"
           "Environment:\n"
           "  INVENTORY_KEEP  the directory of kept catalogues (--dir names another)\n"
           "  DOS_DRIVES      host directories of the drive letters (default C=/)\n";
}

}  // namespace velmoria
