#pragma once
// describe without its screen: the descriptions of INFO.DIR written to, or
// merged from, the two homes other tools read -- descript.ion and each
// file's user.xdg.comment attribute. INFO.DIR and descript.ion are saved
// as every describe save is; one line per file changed, then a summary.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_services.hpp"

namespace velmoria {

enum class DescriptionHome { DescriptIon, Attributes };

struct ExchangeRequest {
    bool Export = false;  // INFO.DIR to the other home; else the other home into INFO.DIR
    DescriptionHome Home = DescriptionHome::DescriptIon;
    bool Replace = false;   // an import replaces descriptions INFO.DIR already has
    bool DryRun = false;    // says what would change, saves nothing
    std::string Directory;  // host directory; "" for the current one
};

// Whether the arguments (after the program's name) ask for an exchange at
// all; when they do, false in valid with the complaint in error.
bool IsExchangeCommandLine(const std::vector<std::string>& arguments);
bool ParseExchangeRequest(const std::vector<std::string>& arguments, ExchangeRequest& request, std::string& error);

enum class AttributeResult { Done, Absent, Unsupported, NotPermitted, Failed };

// What the exchange needs of the host besides DOS.
class DescriptionHost {
public:
    virtual ~DescriptionHost() = default;
    // The host name of a listed file; "" when it has none.
    virtual std::string HostName(std::string_view dosName) = 0;
    virtual AttributeResult ReadComment(std::string_view dosName, std::string& utf8) = 0;
    virtual AttributeResult WriteComment(std::string_view dosName, std::string_view utf8) = 0;
    virtual AttributeResult RemoveComment(std::string_view dosName) = 0;
    // Creates descript.ion empty, in the lower case its readers look for,
    // where the directory has none: DOS would create it in upper case.
    virtual void CreateDescriptIon() = 0;
};

// Takes each line as it is due, so that what was done is told before a
// failed save ends the program.
using ExchangeReport = std::function<void(const std::string&)>;

// Works on the directory that dos has as C:\. Returns the exit code: 0,
// also when single files were skipped (each has its line); 1, with no
// line, when the directory cannot be read.
int RunDescriptionExchange(const ExchangeRequest& request, DosServices& dos, DescriptionHost& host,
                           const ExchangeReport& report);

}  // namespace velmoria
