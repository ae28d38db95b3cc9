#pragma once
// What the describe tests share: the Linux DOS services on a temporary host
// directory standing for drive C, with a fixed free space and the few answers
// a test steers, and a whole describe run on the headless console.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "describe_program.hpp"
#include "describe_state.hpp"
#include "linux/dos/linux_dos.hpp"
#include "linux/dos/linux_memory.hpp"
#include "program_harness.hpp"
#include "temp_tree.hpp"
#include "test_dos.hpp"

namespace velmoria {

using DosTweaks = DosSteering;

// A key script from steps and Text() runs alike.
template <typename... Steps>
KeyScript Script(const Steps&... steps) {
    KeyScript keys;
    (keys.Add(steps), ...);
    return keys;
}

inline KeyScript StartKeys(std::string_view answer) {
    KeyScript keys{Key('C')};
    keys.Add(Text(answer)).Add(Enter());
    return keys;
}

// describe from start-up on drive C, with the keys after the prompts' answers.
inline ProgramRun RunDescribe(const TempTree& drive, std::string_view answer, const KeyScript& keys,
                              DosTweaks tweaks = {}) {
    KeyScript all = StartKeys(answer);
    for (const ScriptStep& step : keys.Steps()) all.Add(step);
    return RunProgram(all, [&](Console& console, HeadlessBackend&) {
        TestDos dos(drive, tweaks);
        LinuxMemory memory;
        return RunDescribeProgram(console, dos, memory);
    });
}

}  // namespace velmoria
