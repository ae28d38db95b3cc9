// The suite's command interpreter: started with "/C " and a DOS command line
// as its one argument, it runs the command line's programs and exits with
// the exit code of the last one.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux/standard_streams.hpp"
#include "linux_dos_names.hpp"
#include "machine/program_about.hpp"
#include "pipeline_run.hpp"

namespace velmoria {

namespace {

// What --help prints.
constexpr std::string_view Usage =
    "Usage: velcmd /C COMMAND LINE\n"
    "The suite's command interpreter: runs the programs of the command line\n"
    "and exits with the exit code of the last one. A program is found by its\n"
    "DOS name (NAME, NAME.COM, NAME.EXE or NAME.BAT) in the current directory,\n"
    "then as typed and in lower case on PATH; <, >, >> and | redirect.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVES  host directories of the drive letters (default C=/)\n"
    "  PATH        where programs named without a path are looked for\n";

std::string HostSearchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    std::string fallback(confstr(_CS_PATH, nullptr, 0), '\0');
    confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.resize(fallback.size() - 1);
    return fallback;
}

}  // namespace

}  // namespace velmoria

int main(int argc, char** argv) {
    using namespace velmoria;
    FillStandardStreams();
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    AnswerAboutQuestions(argc, argv, {"velcmd", Usage});
    Pipeline pipeline;
    if (!ParseCommandLine(CommandFromTail(tail), pipeline)) {
        const std::string_view message = "Syntax error\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
        return 1;
    }
    LinuxDos dos(ConfigFromProcess(argc, argv));
    LinuxDosNames names(dos);
    return RunPipeline(pipeline, names, HostSearchPath());
}
