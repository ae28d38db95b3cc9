#pragma once
// The command line the interpreter is given: programs joined by "|", each
// with its words and the redirections of its standard streams.
#include <string>
#include <string_view>
#include <vector>

namespace velmoria {

struct ProgramCall {
    std::vector<std::string> Words;  // the program word, then its parameters
    std::string Input;               // DOS name after "<"; empty: none
    std::string Output;              // DOS name after ">" or ">>"; empty: none
    bool Append = false;             // ">>"
};

struct Pipeline {
    std::vector<ProgramCall> Programs;  // none for a blank line
};

// The command after the "/C " switch of the tail; the whole tail without one.
std::string_view CommandFromTail(std::string_view tail);

// Blanks separate words, double quotes group a word (and are dropped), and
// "<", ">", ">>" and "|" stand on their own outside quotes. False for a
// redirection without a file name or a "|" without a program on each side.
bool ParseCommandLine(std::string_view text, Pipeline& pipeline);

}  // namespace velmoria
