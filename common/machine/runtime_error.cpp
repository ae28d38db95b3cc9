#include "machine/runtime_error.hpp"

#include <cstdio>
#include <new>
#include <utility>

#include "machine/program_exit.hpp"

namespace velmoria {

namespace {

struct FailureNote {
    int Error = 0;
    std::string Explanation;
};

// Process-wide by nature: the failure is noted deep in the DOS services and
// reported wherever the program gives up.
FailureNote& LatestFailure() {
    static FailureNote note;
    return note;
}

}  // namespace

std::string RunTimeErrorText(int number, unsigned long location) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04lX:%04lX.", number % 1000, (location >> 16) & 0xFFFF,
                  location & 0xFFFF);
    return text;
}

void RunTimeError(int number) {
    // The caller's address stands in for the segment:offset of the fault.
    const auto location = reinterpret_cast<unsigned long>(__builtin_return_address(0));
    std::string lastWords = RunTimeErrorText(number, location);
    const FailureNote& note = LatestFailure();
    if (note.Error == number && !note.Explanation.empty()) lastWords += "\n" + note.Explanation;
    ExitProgram(number, lastWords);
}

void NoteFailureExplanation(int error, std::string explanation) { LatestFailure() = {error, std::move(explanation)}; }

void ExtendFailureExplanation(int error, std::string_view more) {
    FailureNote& note = LatestFailure();
    if (note.Error != error || note.Explanation.empty()) {
        // Said on its own, it starts as a sentence does.
        while (!more.empty() && (more.front() == ';' || more.front() == ' ')) more.remove_prefix(1);
        note = {error, std::string(more)};
        if (!note.Explanation.empty() && note.Explanation[0] >= 'a' && note.Explanation[0] <= 'z') {
            note.Explanation[0] = static_cast<char>(note.Explanation[0] - 'a' + 'A');
        }
        return;
    }
    note.Explanation += more;
}

void EndProgramOnHeapOverflow() {
    std::set_new_handler([] { RunTimeError(HeapOverflowError); });
}

}  // namespace velmoria
