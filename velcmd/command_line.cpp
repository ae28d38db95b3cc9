#include "command_line.hpp"

namespace velmoria {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class Pending { Word, Input, Output, Append };

}  // namespace

std::string_view CommandFromTail(std::string_view tail) {
    std::size_t at = 0;
    while (at < tail.size() && IsBlank(tail[at])) ++at;
    if (tail.size() - at >= 2 && tail[at] == '/' && (tail[at + 1] == 'C' || tail[at + 1] == 'c')) {
        at += 2;
        while (at < tail.size() && IsBlank(tail[at])) ++at;
        return tail.substr(at);
    }
    return tail;
}

bool ParseCommandLine(std::string_view text, Pipeline& pipeline) {
    pipeline = {};
    ProgramCall call;
    std::string word;
    bool inWord = false;  // a word has begun, even an empty quoted one
    Pending pending = Pending::Word;
    bool piped = false;    // a "|" came before the program being read
    bool unnamed = false;  // a redirection to an empty quoted name ("")

    auto endWord = [&]() {
        if (!inWord) return;
        if (pending != Pending::Word && word.empty()) unnamed = true;
        switch (pending) {
            case Pending::Word: call.Words.push_back(word); break;
            case Pending::Input: call.Input = word; break;
            case Pending::Output:
            case Pending::Append:
                call.Output = word;
                call.Append = pending == Pending::Append;
                break;
        }
        pending = Pending::Word;
        word.clear();
        inWord = false;
    };
    auto startRedirection = [&](Pending kind) {
        endWord();
        if (pending != Pending::Word) return false;
        pending = kind;
        return true;
    };

    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else word.push_back(c);
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (IsBlank(c)) {
            endWord();
        } else if (c == '<') {
            if (!startRedirection(Pending::Input)) return false;
        } else if (c == '>') {
            const bool append = i + 1 < text.size() && text[i + 1] == '>';
            if (append) ++i;
            if (!startRedirection(append ? Pending::Append : Pending::Output)) return false;
        } else if (c == '|') {
            endWord();
            if (pending != Pending::Word || call.Words.empty()) return false;
            pipeline.Programs.push_back(std::move(call));
            call = {};
            piped = true;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    endWord();
    if (pending != Pending::Word || unnamed) return false;
    if (call.Words.empty()) {
        // Redirections alone, or a "|" with nothing after it, name no program.
        if (piped || !call.Input.empty() || !call.Output.empty()) return false;
        return true;
    }
    pipeline.Programs.push_back(std::move(call));
    return true;
}

}  // namespace velmoria
