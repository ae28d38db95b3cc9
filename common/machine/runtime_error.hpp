#pragma once
// The fatal run-time error of every program: the terminal is restored, the
// line "Runtime error NNN at SSSS:OOOO." is shown and the process exits with
// the error number. I/O errors are DOS error codes, or 150 plus a critical
// error number; 203 is an exhausted heap. Where the failed operation behind
// the error is known, a second line says in the user's terms what failed
// and why.
#include <string>
#include <string_view>

namespace velmoria {

constexpr int HeapOverflowError = 203;

// The report line for an error number at a code location.
std::string RunTimeErrorText(int number, unsigned long location);

[[noreturn]] void RunTimeError(int number);

// What an operation that failed with a DOS error was doing, in the user's
// terms ("MENU.SYS could not be saved in /srv/apps: permission denied"):
// the DOS services note each failure they can explain, and a run-time
// error with that number shows the latest as its second line. An empty
// explanation forgets the note.
void NoteFailureExplanation(int error, std::string explanation);
// Adds to the latest explanation when it is the one of error, or starts
// one, so that what was done about a failure shows with it.
void ExtendFailureExplanation(int error, std::string_view more);

// From the call on, an allocation that finds the heap exhausted ends the
// program with run-time error 203 instead of throwing.
void EndProgramOnHeapOverflow();

}  // namespace velmoria
