#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "describe_program.hpp"
#include "descript_ion_format.hpp"
#include "description_exchange.hpp"
#include "linux/dos/comment_attribute.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux/run_on_terminal.hpp"
#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

// What --help prints first.
constexpr std::string_view Usage =
    "Usage: describe [/B] [/G] [/R]\n"
    "       describe --export|--import descript.ion|xattr [--replace] [--dry-run] [DIR]\n"
    "Lists the files of a directory ten to a page with their descriptions from\n"
    "INFO.DIR, edits the descriptions and runs the files. --export writes\n"
    "INFO.DIR's descriptions of DIR (the current directory when left out) to\n"
    "descript.ion or to each file's user.xdg.comment attribute; --import merges\n"
    "them into INFO.DIR, keeping the descriptions it has unless --replace.\n"
    "--dry-run shows what would change. Neither opens the screen.\n";

// What follows the screen options.
constexpr std::string_view Details =
    "\n"
    "Keys:\n"
    "  PgUp, PgDn  turn pages\n"
    "  F1 ... F10  select a file; then\n"
    "    SPACE     edit its description (Enter keeps it, ESC undoes it)\n"
    "    RETURN    run it with parameters typed on the spot\n"
    "    ESC       give the selection up\n"
    "  ESC         1 leave (nothing saved), 2 save INFO.DIR, 3 back\n"
    "  Alt+1 ... Alt+0 give F1 ... F10 where the terminal keeps them.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  COMSPEC     the command interpreter that runs files (default: velcmd\n"
    "              beside describe, else on PATH)\n"
    "  NO_COLOR    when set and not empty, no colours\n"
    "  VELMORIA_ACCESSIBLE  1 for screen readers: nothing written while no key\n"
    "              is pressed\n"
    "  COLORTERM   truecolor or 24bit: the terminal shows any colour\n";

AttributeResult AttributeResultOf(int error) {
    switch (error) {
        case 0: return AttributeResult::Done;
        case ENODATA: return AttributeResult::Absent;
        case ENOTSUP: return AttributeResult::Unsupported;
        case EPERM:
        case EACCES:
        case EROFS: return AttributeResult::NotPermitted;
        default: return AttributeResult::Failed;
    }
}

// The listed directory is drive C's root, so a DOS name is found there.
class HostOfDirectory : public DescriptionHost {
public:
    explicit HostOfDirectory(LinuxDos& dos) : dos_(dos) {}

    std::string HostName(std::string_view dosName) override {
        const std::string path = HostPath(dosName);
        return path.empty() ? std::string() : path.substr(path.rfind('/') + 1);
    }
    AttributeResult ReadComment(std::string_view dosName, std::string& utf8) override {
        const std::string path = HostPath(dosName);
        return path.empty() ? AttributeResult::Failed : AttributeResultOf(ReadCommentAttribute(path, utf8));
    }
    AttributeResult WriteComment(std::string_view dosName, std::string_view utf8) override {
        const std::string path = HostPath(dosName);
        return path.empty() ? AttributeResult::Failed : AttributeResultOf(WriteCommentAttribute(path, utf8));
    }
    AttributeResult RemoveComment(std::string_view dosName) override {
        const std::string path = HostPath(dosName);
        return path.empty() ? AttributeResult::Failed : AttributeResultOf(RemoveCommentAttribute(path));
    }
    void CreateDescriptIon() override {
        // Where it cannot be made, the save through DOS says why.
        CreateEmptyHostFile(dos_.Config().StartDirectory + "/" + DescriptIonName);
    }

private:
    std::string HostPath(std::string_view dosName) {
        std::string path;
        return dos_.HostPathOf("C:\\" + std::string(dosName), path) == 0 ? path : std::string();
    }

    LinuxDos& dos_;
};

void PrintLine(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

int RunExchange(char** argv, const std::vector<std::string>& arguments) {
    ExchangeRequest request;
    std::string error;
    if (!ParseExchangeRequest(arguments, request, error)) {
        PrintLine(stderr, "describe: " + error + " (describe --help tells more)");
        return 2;
    }
    std::error_code failed;
    std::filesystem::path directory =
        std::filesystem::absolute(request.Directory.empty() ? "." : request.Directory, failed);
    const std::string host = directory.lexically_normal().string();
    // The directory becomes drive C, whose syntax separates with these.
    if (failed || host.find_first_of(";:") != std::string::npos) {
        PrintLine(stderr, "describe: a directory whose path holds \";\" or \":\" cannot be worked on");
        return 2;
    }
    LinuxDosConfig config = ConfigFromProcess(1, argv);
    config.Drives = "C=" + host;
    config.StartDirectory = host;
    LinuxDos dos(std::move(config));
    HostOfDirectory hostOfDirectory(dos);
    const int code = RunDescriptionExchange(request, dos, hostOfDirectory, [](const std::string& line) {
        PrintLine(stdout, line);
        std::fflush(stdout);
    });
    if (code == 1) PrintLine(stderr, "Cannot read directory");
    return code;
}

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (IsExchangeCommandLine(arguments)) ExitProgram(RunExchange(argv, arguments));
    RunOnTerminal(ConsoleMode::FullScreen, argc, argv, {"describe", Usage, Details, true}, RunDescribeProgram);
}
