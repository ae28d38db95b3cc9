#pragma once
// Starts a command through the command interpreter named by COMSPEC, giving
// the program's unused memory to the child for the run.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bounded_string.hpp"
#include "machine/console.hpp"
#include "machine/dos_memory.hpp"
#include "machine/dos_services.hpp"

namespace velmoria {

struct CommandRunner {
    DosMemory* Memory = nullptr;
    uint32_t HeapTopAtStart = 0;  // linear address
    BoundedString<127> InterpreterPath;
    BoundedString<127> CommandTail;
};

// Results of RunCommand below 0.
constexpr int RunNoRoomForFreeList = -1;
constexpr int RunShrinkRefused = -2;
constexpr int RunRegrowRefused = -3;
constexpr int RunTooLittleMemory = -4;

// The run-time error that ends a program whose heap was lost (result -3).
constexpr int HeapLostError = 204;

// Before the program allocates anything on its heap.
void InitCommandRunner(CommandRunner& runner, DosMemory& memory);
// 0 when the interpreter ran, a DOS error code when it could not start, -1
// to -4 when memory could not be prepared or restored.
int RunCommand(CommandRunner& runner, Console& console, DosServices& dos, std::string_view command);
// The message both programs show for a non-zero result (before " - press any key").
std::string_view RunResultMessage(int result);
// Callers call this after showing a result's message and reading its key:
// after -3 the top of the heap no longer belongs to the program, so the
// program ends with run-time error 204 (terminal restored); any other
// result returns.
void EndIfHeapLost(int result);
// After a non-zero result: its message and " - press any key" from row 25,
// column 1, one whole key press, then EndIfHeapLost. Nothing for 0.
void ShowRunFailure(Console& console, int result);
// Exact, case-sensitive, first match of NAME=; empty when none.
std::string GetEnvironmentValue(const std::vector<std::string>& environment, std::string_view name);

}  // namespace velmoria
