// An installed program without COMSPEC: where the interpreter is not beside
// it, the velcmd on PATH runs its commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_paths.hpp"
#include "runner_end.hpp"
#include "temp_tree.hpp"
#include "vterm_terminal.hpp"

using namespace velmoria;

namespace {

void CopyProgram(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to);
}

TEST(InterpreterLookupEndToEnd, WithoutComspecTheVelcmdOnPathRunsTheCommand) {
    TempTree temp;
    temp.File("work/HELLO.BAT", "echo \"hello $1 $2\"\n", 0740);
    // A copy: the program finds its folder through the link /proc/self/exe,
    // which a symbolic link would lead back to the build.
    CopyProgram(ProgramPath("runner_driver"), temp.Path("apps/runner_driver"));
    CopyProgram(ProgramPath("velcmd"), temp.Path("tools/velcmd"));

    VtermTerminal term;
    ASSERT_TRUE(
        term.Start({.Path = temp.Path("apps/runner_driver"),
                    .Args = {"HELLO.BAT a b"},
                    .Env = {"COMSPEC", "PATH=" + temp.Path("empty") + ":" + temp.Path("tools") + ":/usr/bin:/bin",
                            "DOS_DRIVES=C=" + temp.Path("work")},
                    .Cwd = temp.Path("work")}))
        << term.Error();
    ASSERT_TRUE(term.WaitForText("Press any key to continue...")) << term.ScreenText();
    EXPECT_TRUE(term.WaitForText("hello a b")) << term.ScreenText();
    ExpectBackWithResult(term, 0);
}

}  // namespace
