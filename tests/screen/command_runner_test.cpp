#include "screen/command_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless_console.hpp"
#include "linux/dos/linux_memory.hpp"
#include "program_harness.hpp"
#include "test_dos.hpp"
#include "test_memory.hpp"

using namespace velmoria;

namespace {

// Only the environment and the program start matter to the runner: the
// LinuxDos of the tests in the working directory, with the start logged into
// calls (the memory's call list, so the order of the two shows).
TestDos RunnerDos(std::vector<std::string>& calls, std::function<void()> duringStart = {},
                  std::vector<std::string> environment = {"PATH=/bin", "COMSPEC=C:\\VELCMD.EXE"}) {
    LinuxDosConfig config;
    config.StartDirectory = std::filesystem::current_path().string();
    config.Environment = std::move(environment);
    DosSteering steering;
    steering.OnStart = [&calls, duringStart](std::string_view path, std::string_view tail) {
        calls.push_back("Execute " + std::string(path) + "|" + std::string(tail));
        if (duringStart) duringStart();
    };
    return TestDos(std::move(config), std::move(steering));
}

constexpr uint32_t Top = 0x90000;  // the table start at InitCommandRunner
const std::string Prompt = "\r\nPress any key to continue...\r\n";
const std::string Start = "Execute C:\\VELCMD.EXE|/C HELLO.BAT a b";

struct Scenario {
    const char* name;
    std::function<void(TestMemory&)> setup;
    int result;
    std::vector<std::string> calls;
};

// The default memory: heap pointer 30000h, so 5FFFh paragraphs go to the
// child (block 8800h -> 2801h); a stack of 4000h bytes.
TEST(RunCommand, MemoryStepsAndResults) {
    auto tableOfSize = [](uint32_t bytes) { return [bytes](TestMemory& m) { m.TableStart = Top - bytes; }; };
    const Scenario scenarios[] = {
        // clang-format off
        {"empty table: nothing copied, no block, still shrunk and restored", nullptr, 0,
         {"Resize 2801", Start, "Resize 8800"}},
        {"empty table beside a small stack takes no block either", [](TestMemory& m) { m.Stack = 900; }, 0,
         {"Resize 2801", Start, "Resize 8800"}},
        {"table saved at the bottom of the stack", tableOfSize(200), 0,
         // clang-format on
         {"Copy 10000 <- 8ff38 200", "Resize 2801", Start, "Resize 8800", "Copy 8ff38 <- 10000 200"}},
        {"table too near the stack pointer goes to a heap block, measured again after",
         [](TestMemory& m) {
             m.TableStart = Top - 200;
             m.Stack = 1200;  // 200 + 1000 is not below it
             m.TableStartAfterAllocate = Top - 192;
         },
         0,
         {"Allocate 200", "Copy 28000 <- 8ff40 192", "Resize 2801", Start, "Resize 8800", "Copy 8ff40 <- 28000 192",
          "Release 28000 200"}},
        {"-1: no block large enough, nothing done",
         [](TestMemory& m) {
             m.TableStart = Top - 200;
             m.Stack = 1100;
             m.Largest = 199;
         },
         RunNoRoomForFreeList,
         {}},
        {"-2: shrink refused, the block released",
         [](TestMemory& m) {
             m.TableStart = Top - 200;
             m.Stack = 1100;
             m.RefuseResizeCall = 1;
         },
         RunShrinkRefused,
         {"Allocate 200", "Copy 28000 <- 8ff38 200", "Resize 2801", "Release 28000 200"}},
        {"-3: regrow refused, table not copied back, block not released",
         [](TestMemory& m) {
             m.TableStart = Top - 200;
             m.Stack = 1100;
             m.RefuseResizeCall = 2;
         },
         RunRegrowRefused,
         {"Allocate 200", "Copy 28000 <- 8ff38 200", "Resize 2801", Start, "Resize 8800"}},
        {"-4: 1249 paragraphs to give, the block released",
         [](TestMemory& m) {
             m.TableStart = Top - 200;
             m.Stack = 1100;
             m.Heap = Top - 1250 * 16;
         },
         // clang-format off
         RunTooLittleMemory, {"Allocate 200", "Release 28000 200"}},
        {"1250 paragraphs are enough", [](TestMemory& m) { m.Heap = Top - 1251 * 16; }, 0,
         {"Resize 831e", Start, "Resize 8800"}},
        {"a heap up to the top gives nothing back and still runs", [](TestMemory& m) { m.Heap = Top - 8; }, 0,
         // clang-format on
         {"Resize 8800", Start, "Resize 8800"}},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        TestMemory memory;
        memory.TableStart = Top;
        CommandRunner runner;
        InitCommandRunner(runner, memory);
        if (s.setup) s.setup(memory);

        HeadlessBackend backend({Ext(PcScan::F1), Key('x')});
        Console console(backend, ConsoleMode::FullScreen);
        console.Write("old screen");
        console.SetTextColour(0x1C);
        Screen atStart{};
        TestDos dos = RunnerDos(memory.Calls, [&] { atStart = backend.Presented(); });

        EXPECT_EQ(RunCommand(runner, console, dos, "HELLO.BAT a b"), s.result);
        EXPECT_EQ(memory.Calls, s.calls);
        const bool ran = s.result == 0 || s.result == RunRegrowRefused;
        EXPECT_EQ(backend.ChildSessions(), ran ? 1 : 0);
        if (ran) {
            Screen cleared;
            cleared.fill(Cell{' ', 0x1C});
            EXPECT_EQ(atStart, cleared);
        }
        // The prompt and its key (both bytes of an extended one) only after a
        // completed run.
        EXPECT_EQ(backend.Transcript(), s.result == 0 ? Prompt : "");
        EXPECT_EQ(console.ReadKey(), s.result == 0 ? 'x' : 0);
        // The child session is over: output reaches the screen again.
        console.Write("Z");
        EXPECT_EQ(backend.Transcript(), s.result == 0 ? Prompt : "");
    }
}

TEST(RunCommand, DosErrorsAreReturnedAfterThePrompt) {
    for (const int error : {0, 1, 2, 5, 8, 10, 11}) {
        SCOPED_TRACE(error);
        TestMemory memory;
        CommandRunner runner;
        InitCommandRunner(runner, memory);
        HeadlessBackend backend({Key('x')});
        Console console(backend, ConsoleMode::FullScreen);
        TestDos dos = RunnerDos(memory.Calls);
        dos.Steer.ExecuteResult = error;
        EXPECT_EQ(RunCommand(runner, console, dos, "HELLO.BAT a b"), error);
        EXPECT_EQ(backend.Transcript(), Prompt);
        EXPECT_EQ(memory.Size, 0x8800);
    }
}

// What the user reads on row 25 after a run that failed, until a key.
TEST(RunCommand, FailureIsSaidOnRow25UntilAKey) {
    const struct {
        int result;
        std::string row25;
    } cases[] = {
        {0, ""},
        {RunNoRoomForFreeList, "Insufficient memory to store free list - press any key"},
        {RunShrinkRefused, "DOS setblock error before EXEC call - press any key"},
        {RunTooLittleMemory, "Insufficient memory to run DOS command - press any key"},
        {-5, "***  UNDEFINED ERROR ***  - press any key"},
        {1, "***  INVALID FUNCTION ***   - press any key"},
        {2, "***  CANNOT FIND COMMAND.COM ***  - press any key"},
        {5, "***  UNDEFINED ERROR ***  - press any key"},
        {8, "***  NOT ENOUGH MEMORY ***  - press any key"},
        {10, "***  BAD ENVIRONMENT ***  - press any key"},
        {11, "***  BAD FORMAT ***       - press any key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        HeadlessBackend backend({Key('x'), Key('y')});
        Console console(backend, ConsoleMode::FullScreen);
        ShowRunFailure(console, c.result);
        EXPECT_EQ(RowText(console.Cells(), 25), c.row25 + std::string(80 - c.row25.size(), ' '));
        EXPECT_EQ(console.ReadKey(), c.result == 0 ? 'x' : 'y') << "one key ends the message";
    }
}

TEST(RunCommand, PathAndTailAreCutTo127) {
    TestMemory memory;
    CommandRunner runner;
    InitCommandRunner(runner, memory);
    HeadlessBackend backend({Key('x')});
    Console console(backend, ConsoleMode::FullScreen);
    TestDos dos = RunnerDos(memory.Calls, {}, {"COMSPEC=" + std::string(200, 'p')});
    const std::string command = "RUN " + std::string(296, 'a');  // 300: the copy keeps 255
    EXPECT_EQ(RunCommand(runner, console, dos, command), 0);
    EXPECT_EQ(runner.InterpreterPath, std::string(127, 'p'));
    EXPECT_EQ(runner.CommandTail, ("/C " + command).substr(0, 127));
    EXPECT_EQ(memory.Calls[1], "Execute " + std::string(127, 'p') + "|" + ("/C " + command).substr(0, 127));
}

TEST(RunCommand, MissingComspecStartsAnEmptyPath) {
    TestMemory memory;
    CommandRunner runner;
    InitCommandRunner(runner, memory);
    HeadlessBackend backend({Key('x')});
    Console console(backend, ConsoleMode::FullScreen);
    TestDos dos = RunnerDos(memory.Calls, {}, {"PATH=/bin", "COMSPECX=/bin/sh"});
    EXPECT_EQ(RunCommand(runner, console, dos, "X "), DosFileNotFound);
    EXPECT_EQ(memory.Calls[1], "Execute |/C X ");
}

TEST(RunCommand, LostHeapEndsWithRunTimeError) {
    const ProgramRun run = RunProgram({}, [](Console& console, HeadlessBackend&) {
        EndIfHeapLost(0);
        EndIfHeapLost(DosFileNotFound);
        console.Write(RunResultMessage(RunRegrowRefused));
        EndIfHeapLost(RunRegrowRefused);
        return 0;
    });
    EXPECT_EQ(run.ExitCode, HeapLostError);
    EXPECT_EQ(run.LastWords.substr(0, 21), "Runtime error 204 at ");
    EXPECT_EQ(RowText(run.Final, 1, 1, 34), "DOS setblock error after EXEC call");
}

TEST(GetEnvironmentValue, ExactFirstMatch) {
    const std::string longValue(300, 'v');
    const struct {
        std::vector<std::string> environment;
        const char* name;
        std::string value;
    } cases[] = {
        {{"COMSPECX=/bad", "comspec=/bad", "COMSPEC=/good", "COMSPEC=/second"}, "COMSPEC", "/good"},
        {{"PATH=/bin"}, "COMSPEC", ""},
        {{"=odd", "A=1"}, "", ""},
        {{"COMSPEC="}, "COMSPEC", ""},
        {{"A=b=c"}, "A", "b=c"},
        {{"A=" + longValue}, "A", longValue.substr(0, 253)},
        {{"", "COMSPEC=/after/end"}, "COMSPEC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetEnvironmentValue(c.environment, c.name), c.value);
    }
}

}  // namespace

namespace {

TEST(RunCommand, LinuxMemoryAlwaysReachesTheStart) {
    LinuxMemory memory;
    CommandRunner runner;
    InitCommandRunner(runner, memory);
    const uint16_t size = memory.BlockSize();
    HeadlessBackend backend({Key('x'), Key('y')});
    Console console(backend, ConsoleMode::FullScreen);
    std::vector<std::string> calls;
    std::vector<uint16_t> sizesDuringRun;
    TestDos dos = RunnerDos(calls, [&] { sizesDuringRun.push_back(memory.BlockSize()); });
    EXPECT_EQ(RunCommand(runner, console, dos, "A "), 0);
    EXPECT_EQ(RunCommand(runner, console, dos, "B "), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Execute C:\\VELCMD.EXE|/C A ", "Execute C:\\VELCMD.EXE|/C B "}));
    ASSERT_EQ(sizesDuringRun.size(), 2u);
    EXPECT_LT(sizesDuringRun[0], size);
    EXPECT_EQ(sizesDuringRun[1], sizesDuringRun[0]);
    EXPECT_EQ(memory.BlockSize(), size);
}

}  // namespace
