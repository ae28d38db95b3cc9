#include "machine/program_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace velmoria {

namespace {

struct Registered {
    int token;
    ExitHook hook;
};

// Process-wide by nature: exit paths reach it from anywhere.
std::vector<Registered>& Hooks() {
    static std::vector<Registered> hooks;
    return hooks;
}

std::vector<EndWait>& EndWaits() {
    static std::vector<EndWait> waits;
    return waits;
}

int nextToken = 1;

}  // namespace

int AddExitHook(ExitHook hook) {
    Hooks().push_back({nextToken, std::move(hook)});
    return nextToken++;
}

void RemoveExitHook(int token) {
    auto& hooks = Hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->token == token) {
            hooks.erase(it);
            return;
        }
    }
}

void AddEndWait(EndWait wait) { EndWaits().push_back(std::move(wait)); }

void ExitProgram(int code, std::string_view lastWords) {
    auto& hooks = Hooks();
    while (!hooks.empty()) {
        ExitHook hook = std::move(hooks.back().hook);
        hooks.pop_back();
        hook(code, lastWords);
    }
    if (!lastWords.empty()) {
        std::string text(lastWords);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    std::fflush(nullptr);
    // Taken out first: a wait that ends the program again must not rerun.
    std::vector<EndWait> waits = std::move(EndWaits());
    EndWaits().clear();
    for (EndWait& wait : waits) wait();
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace velmoria
