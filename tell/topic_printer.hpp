#pragma once
// tell: shows one topic (or the opening section) of a topic file at the
// console's cursor. Every ordinary end, a missing file included, is exit code 0.
#include <string>

#include "machine/console.hpp"
#include "machine/dos_services.hpp"
#include "topic_search.hpp"

namespace velmoria {

struct TellProgram {
    std::string TopicFileName;
    TextFile TopicFile;
    TopicText OptionsLine;
    TopicText TopicKey;
    TextLine CurrentLine;
    bool Searching = true;
};

// Returns the exit code.
int RunTellProgram(Console& console, DosServices& dos);

}  // namespace velmoria
