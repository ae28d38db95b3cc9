#include "screen/command_runner.hpp"

#include "machine/runtime_error.hpp"

namespace velmoria {

namespace {

// Below this many paragraphs (20,000 bytes) the child would have too little
// room to be worth starting.
constexpr uint16_t MinimumRelease = 1250;
// Bytes the live stack keeps clear above a table stored at its bottom.
constexpr uint32_t StackReserve = 1000;

struct ResultMessage {
    int Result;
    std::string_view Message;
};

constexpr ResultMessage ResultMessages[] = {
    {RunNoRoomForFreeList, "Insufficient memory to store free list"},
    {RunShrinkRefused, "DOS setblock error before EXEC call"},
    {RunRegrowRefused, "DOS setblock error after EXEC call"},
    {RunTooLittleMemory, "Insufficient memory to run DOS command"},
    {1, "***  INVALID FUNCTION ***  "},
    {2, "***  CANNOT FIND COMMAND.COM *** "},
    {8, "***  NOT ENOUGH MEMORY *** "},
    {10, "***  BAD ENVIRONMENT *** "},
    {11, "***  BAD FORMAT ***      "},
};
constexpr std::string_view UndefinedErrorMessage = "***  UNDEFINED ERROR *** ";

uint16_t TableSize(const CommandRunner& runner) {
    return static_cast<uint16_t>(runner.HeapTopAtStart - runner.Memory->FreeTableStart());
}

// Paragraphs above the heap pointer, less one of slack. A heap that reaches
// within a paragraph of the top gives nothing back rather than wrapping
// round to a huge count.
uint16_t ReleaseCount(const CommandRunner& runner) {
    const uint32_t heapPointer = runner.Memory->HeapPointer();
    if (runner.HeapTopAtStart < heapPointer + 16) return 0;
    return static_cast<uint16_t>((runner.HeapTopAtStart - heapPointer) / 16 - 1);
}

// Runs the interpreter with the block shrunk; false when the block could not
// be grown back, with the terminal taken back and nothing shown.
bool RunInterpreter(CommandRunner& runner, Console& console, DosServices& dos, uint16_t oldSize, int& dosError) {
    console.ClearScreen();
    console.BeginChildSession();
    dosError = dos.Execute(runner.InterpreterPath, runner.CommandTail);
    if (!runner.Memory->ResizeBlock(oldSize)) {
        console.EndChildSession();
        return false;
    }
    return true;
}

void AwaitKey(Console& console) {
    console.DiscardTypeAhead();
    console.LineEnd();
    console.Write("Press any key to continue...");
    console.ReadKeyPress();
    // The normal screen outlives the program: leave it on a fresh line, so
    // what comes next there (another run, the shell) does not join the prompt.
    console.LineEnd();
    console.EndChildSession();
}

}  // namespace

void InitCommandRunner(CommandRunner& runner, DosMemory& memory) {
    runner.Memory = &memory;
    runner.HeapTopAtStart = memory.FreeTableStart();
}

int RunCommand(CommandRunner& runner, Console& console, DosServices& dos, std::string_view command) {
    DosMemory& memory = *runner.Memory;
    const BoundedString<255> commandCopy(command);
    uint16_t tableSize = TableSize(runner);
    uint32_t saveArea = 0;
    uint16_t saveBlockSize = 0;

    // Compared without 16-bit wrap-around: a table within 1000 bytes of 64K
    // must not pass for a small one and overrun the stack.
    if (tableSize + StackReserve < memory.StackPointer()) {
        saveArea = memory.StackSegmentBase();
    } else {
        if (tableSize > memory.LargestFreeBlock()) return RunNoRoomForFreeList;
        if (tableSize != 0) {
            saveArea = memory.Allocate(tableSize);
            saveBlockSize = tableSize;
            tableSize = TableSize(runner);
        }
    }
    const uint32_t tableStart = memory.FreeTableStart();
    const uint16_t oldSize = memory.BlockSize();
    const uint16_t releaseCount = ReleaseCount(runner);
    const uint16_t newSize = static_cast<uint16_t>(oldSize - releaseCount);

    int result = 0;
    if (releaseCount != 0 && releaseCount < MinimumRelease) {
        result = RunTooLittleMemory;
    } else {
        if (tableSize != 0) memory.Copy(saveArea, tableStart, tableSize);
        if (!memory.ResizeBlock(newSize)) {
            result = RunShrinkRefused;
        } else {
            runner.InterpreterPath = GetEnvironmentValue(dos.Environment(), "COMSPEC");
            BoundedString<127> tail("/C ");
            tail.Append(commandCopy);
            runner.CommandTail = tail;
            // The save area is not released into a heap that is no longer ours.
            if (!RunInterpreter(runner, console, dos, oldSize, result)) return RunRegrowRefused;
            if (tableSize != 0) memory.Copy(tableStart, saveArea, tableSize);
            AwaitKey(console);
        }
    }
    if (saveBlockSize != 0) memory.Release(saveArea, saveBlockSize);
    return result;
}

std::string_view RunResultMessage(int result) {
    for (const auto& entry : ResultMessages)
        if (entry.Result == result) return entry.Message;
    return UndefinedErrorMessage;
}

void EndIfHeapLost(int result) {
    if (result == RunRegrowRefused) RunTimeError(HeapLostError);
}

void ShowRunFailure(Console& console, int result) {
    if (result == 0) return;
    console.MoveCursor(1, 25);
    console.Write(RunResultMessage(result));
    console.Write(" - press any key");
    console.ReadKeyPress();
    EndIfHeapLost(result);
}

std::string GetEnvironmentValue(const std::vector<std::string>& environment, std::string_view name) {
    if (name.empty()) return {};
    for (const auto& entry : environment) {
        if (entry.empty()) break;  // an empty string ends the block
        const std::string_view text = std::string_view(entry).substr(0, 255);
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=')
            return std::string(text.substr(name.size() + 1));
    }
    return {};
}

}  // namespace velmoria
