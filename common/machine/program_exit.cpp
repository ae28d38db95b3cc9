#include "program_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    std::exit(code);
}
