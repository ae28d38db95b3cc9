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
#include "linux_dos.hpp"
#include "linux_memory.hpp"
#include "program_harness.hpp"
#include "temp_tree.hpp"

// Hands writes on to a real save and then fails them, as a full disk would:
// the save is never committed.
class FailingWrites : public ByteStream {
public:
    FailingWrites(TextFile save, int error) : save_(std::move(save)), error_(error) {}
    int Read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return 0;
    }
    int Write(const char* data, std::size_t size) override {
        save_.Write(std::string_view(data, size));
        return error_;
    }
    int Commit() override { return error_; }
    std::string Describe() const override { return "INFO.DIR"; }

private:
    TextFile save_;
    int error_;
};

// Zero in a field leaves that service as the Linux DOS gives it.
struct DosTweaks {
    int Drives = 0;
    int FindFirstCode = 0;
    int CreateError = 0;
    int WriteError = 0;
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;
    std::string StartIn;  // below the drive's root; empty: the root
};

class TestDos : public LinuxDos {
public:
    static constexpr int64_t FreeBytes = 1234 * 1024 + 1023;

    TestDos(const TempTree& drive, DosTweaks tweaks = {})
        : LinuxDos(LinuxDosConfig{"C=" + drive.Root(), drive.Path(tweaks.StartIn), "", tweaks.Arguments,
                                  tweaks.Environment}),
          tweaks_(std::move(tweaks)),
          runLog_(drive.Path("run.log")) {}

    int64_t FreeSpace(int) override { return FreeBytes; }
    int SelectDisk(int drive) override {
        const int drives = LinuxDos::SelectDisk(drive);
        return tweaks_.Drives ? tweaks_.Drives : drives;
    }
    int FindFirst(std::string_view pattern, uint8_t attribute, SearchRecord& record) override {
        if (tweaks_.FindFirstCode) return tweaks_.FindFirstCode;
        return LinuxDos::FindFirst(pattern, attribute, record);
    }
    int Create(std::string_view name, TextFile& file) override {
        if (tweaks_.CreateError) return tweaks_.CreateError;
        const int error = LinuxDos::Create(name, file);
        if (error == 0 && tweaks_.WriteError) {
            auto failing = std::make_unique<FailingWrites>(std::move(file), tweaks_.WriteError);
            file.Attach(std::move(failing), true);
        }
        return error;
    }
    // Runs nothing; the parent reads what would have run from run.log.
    int Execute(std::string_view path, std::string_view tail) override {
        std::ofstream(runLog_, std::ios::app) << path << '|' << tail << '\n';
        return path.empty() ? DosFileNotFound : 0;
    }

private:
    DosTweaks tweaks_;
    std::string runLog_;
};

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
        RunDescribeProgram(console, dos, memory);
        return 0;
    });
}
