#include "linux/dos/host_child.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "linux/host_fd.hpp"
#include "temp_tree.hpp"

using namespace velmoria;

namespace {

// Runs sh -c script to its end; its exit status, or -1 when it did not start.
int RunShell(ChildStart start, const std::string& script) {
    start.Program = "/bin/sh";
    start.Arguments = {"sh", "-c", script};
    pid_t pid = -1;
    if (StartChild(start, pid) != 0) return -1;
    int status = 0;
    if (WaitChild(pid, status) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(HostChild, TheChildGetsItsDescriptorsDirectoryAndSession) {
    TempTree tree;
    tree.File("HERE/marker", "x");
    const HostFd out(open(tree.Path("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const HostFd kept(open(tree.Path("kept").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(out.IsOpen() && kept.IsOpen());
    ChildStart start;
    start.Directory = tree.Path("HERE");
    // A descriptor mapped onto itself stays open across the exec.
    start.Descriptors = {{out.Get(), STDOUT_FILENO}, {kept.Get(), kept.Get()}};
    start.NewSession = true;
    const std::string script =
        "ls; read pid x x x x sid rest < /proc/self/stat; [ \"$pid\" = \"$sid\" ] && echo leader; "
        "echo kept >&" +
        std::to_string(kept.Get());
    EXPECT_EQ(RunShell(start, script), 0);
    EXPECT_EQ(tree.Read("out"), "marker\nleader\n");
    EXPECT_EQ(tree.Read("kept"), "kept\n");
}

TEST(HostChild, AGoneDirectoryLeavesTheChildWhereThisProcessIs) {
    TempTree tree;
    const std::string here = std::filesystem::current_path().string();
    const HostFd out(open(tree.Path("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ChildStart start;
    start.Directory = tree.Path("GONE");
    start.Descriptors = {{out.Get(), STDOUT_FILENO}};
    EXPECT_EQ(RunShell(start, "pwd -P"), 0);
    EXPECT_EQ(tree.Read("out"), std::filesystem::canonical(here).string() + "\n");
}

TEST(HostChild, AFailedExecIsTheStartsErrorAndLeavesNoChild) {
    TempTree tree;
    tree.File("data", "not a program", 0644);
    for (const auto& [program, error] : {std::pair{tree.Path("missing"), ENOENT}, {tree.Path("data"), EACCES}}) {
        SCOPED_TRACE(program);
        ChildStart start;
        start.Program = program;
        start.Arguments = {program};
        pid_t pid = 0;
        EXPECT_EQ(StartChild(start, pid), error);
        EXPECT_EQ(pid, -1);
        int status = 0;
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "the failed child is reaped";
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST(HostChild, WaitingIfEndedLeavesARunningChild) {
    ChildStart start;
    start.Program = "/bin/sh";
    start.Arguments = {"sh", "-c", "read x"};
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    HostFd reader(ends[0]), writer(ends[1]);
    start.Descriptors = {{reader.Get(), STDIN_FILENO}};
    pid_t pid = -1;
    ASSERT_EQ(StartChild(start, pid), 0);
    int status = 0;
    EXPECT_EQ(WaitChild(pid, status, ChildWait::IfEnded), 0);
    writer.Reset();
    EXPECT_EQ(WaitChild(pid, status), pid);
    EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
