#pragma once
// The one way a program ends. Everything that must be undone before the
// process goes away (terminal modes, a half-written save, a test harness's
// report) registers an exit hook; ExitProgram unwinds them newest first and
// then shows the program's last words, so they stay readable on the restored
// terminal. Work that outlives the program's screen (a printer command still
// printing) registers an end wait instead: it runs after the last words, on
// the terminal as the user had it, and may take its time.
#include <functional>
#include <string_view>

namespace velmoria {

using ExitHook = std::function<void(int code, std::string_view lastWords)>;

// Returns a token for RemoveExitHook.
int AddExitHook(ExitHook hook);
void RemoveExitHook(int token);

using EndWait = std::function<void()>;
// End waits stay registered for the whole run.
void AddEndWait(EndWait wait);

// Runs every hook (newest first, each at most once), writes lastWords and a
// line end to standard error when they are not empty, runs the end waits
// (oldest first, each at most once) and exits with code.
[[noreturn]] void ExitProgram(int code, std::string_view lastWords = {});

// Keeps a hook registered for as long as the object lives.
class ScopedExitHook {
public:
    explicit ScopedExitHook(ExitHook hook) : token_(AddExitHook(std::move(hook))) {}
    ~ScopedExitHook() { RemoveExitHook(token_); }
    ScopedExitHook(const ScopedExitHook&) = delete;
    ScopedExitHook& operator=(const ScopedExitHook&) = delete;

private:
    int token_;
};

}  // namespace velmoria
