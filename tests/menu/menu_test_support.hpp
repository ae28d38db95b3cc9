#pragma once
// Shared by the menu's tests: a temporary drive on the host, DOS services
// with a fixed clock and a recorded program start, and the whole program
// run on the headless console.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_console.hpp"
#include "linux/dos/linux_memory.hpp"
#include "menu_program.hpp"
#include "menu_state.hpp"
#include "program_harness.hpp"
#include "temp_tree.hpp"
#include "test_dos.hpp"

namespace velmoria {

// The log of program starts lies beside the drive, out of its listings.
inline std::string StartLogPath(const TempTree& drive) { return drive.Root() + ".starts"; }

// A host directory that stands in as drive C; it and its start log are
// removed afterwards.
class TempDrive : public TempTree {
public:
    ~TempDrive() { std::filesystem::remove(StartLogPath(*this)); }
};

// The clock and the free space fixed, and program starts written to the
// start log instead of run: "path|tail|cursor" per line, the cursor "shown"
// or "hidden" as the child would find it (with a console to look at).
inline DosSteering MenuSteering(const TempDrive& drive, Console* display = nullptr) {
    DosSteering steering;
    steering.Date = DosDate{2024, 3, 5, 2};
    steering.Time = DosTime{10, 5, 7, 0};
    steering.FreeBytes = 1234 * 1024;
    steering.StartLog = StartLogPath(drive);
    steering.Display = display;
    return steering;
}

struct MenuRunOptions {
    std::string Start;  // directory of the drive to start in
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment{"COMSPEC=C:\\VELCMD.EXE"};
    std::string Drives;  // empty: C is the drive alone
    int ExecuteResult = 0;
    std::function<void(TestDos&)> Adjust;  // fixes more of the DOS services
    bool Quiet = false;                    // the console's quiet mode
};

inline MenuRunOptions StartIn(const std::string& directory, const std::string& drives = "") {
    MenuRunOptions options;
    options.Start = directory;
    options.Drives = drives;
    return options;
}

inline LinuxDosConfig MenuConfig(const TempDrive& drive, const MenuRunOptions& options) {
    LinuxDosConfig config;
    config.Drives = options.Drives.empty() ? "C=" + drive.Root() : options.Drives;
    config.StartDirectory = drive.Path(options.Start);
    config.Arguments = options.Arguments;
    config.Environment = options.Environment;
    return config;
}

// The whole program on the headless console, started in options.Start.
inline ProgramRun RunMenuOn(const TempDrive& drive, const KeyScript& keys, const MenuRunOptions& options = {}) {
    return RunProgram(keys, [&](Console& console, HeadlessBackend& backend) {
        backend.Quiet = options.Quiet;
        TestDos dos(MenuConfig(drive, options), MenuSteering(drive, &console));
        dos.Steer.ExecuteResult = options.ExecuteResult;
        if (options.Adjust) options.Adjust(dos);
        LinuxMemory memory;
        return RunMenuProgram(console, dos, memory);
    });
}

// The program's parts in this process, for the tests of a single procedure.
struct MenuRig {
    explicit MenuRig(const TempDrive& drive, const MenuRunOptions& options = {}, KeyScript keys = {})
        : backend(std::move(keys)),
          console(backend, ConsoleMode::FullScreen),
          dos(MenuConfig(drive, options), MenuSteering(drive, &console)) {}
    HeadlessBackend backend;
    Console console;
    TestDos dos;
    MenuProgram program;
};

// An entry as "name|kind|description|parameters|prompt".
inline std::string Describe(const MenuEntry& e) {
    return e.Name.str() + "|" + std::string(1, e.Kind) + "|" + e.Description.str() + "|" + e.Parameters.str() + "|" +
           e.Prompt.str();
}

// The menu's list, entry by entry.
inline std::vector<std::string> Entries(const MenuModel& model) {
    std::vector<std::string> out;
    for (const MenuEntry* e = model.List.Head(); e != nullptr; e = e->Next.get()) out.push_back(Describe(*e));
    return out;
}

using Lines = std::vector<std::string>;

// Five MENU.SYS lines per entry: name, kind, description, parameters, prompt.
struct MenuFileEntry {
    std::string Name;
    char Kind = 'p';
    std::string Description, Parameters, Prompt;
};

inline std::string MenuFile(const std::string& diskName, const std::vector<MenuFileEntry>& entries) {
    std::string text = diskName + "\r\n";
    for (const auto& e : entries)
        text += e.Name + "\r\n" + e.Kind + "\r\n" + e.Description + "\r\n" + e.Parameters + "\r\n" + e.Prompt + "\r\n";
    return text;
}

// P01.BAT, P02.BAT, ... described as "Program P01.BAT" and so on.
inline std::vector<MenuFileEntry> Programs(int count) {
    std::vector<MenuFileEntry> entries;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.BAT", i);
        entries.push_back({name, 'p', std::string("Program ") + name, "", ""});
    }
    return entries;
}

inline std::string Starts(const TempDrive& drive) {
    std::ifstream in(StartLogPath(drive), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// clang-format off
inline Cell CellOf(const Screen& screen, int column, int row) { return screen[(row - 1) * ScreenColumns + (column - 1)]; }
// clang-format on

}  // namespace velmoria
