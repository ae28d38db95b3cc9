#pragma once
// The fatal run-time error of every program: the terminal is restored, the
// line "Runtime error NNN at SSSS:OOOO." is shown and the process exits with
// the error number. I/O errors are DOS error codes, or 150 plus a critical
// error number; 203 is an exhausted heap.
#include <string>

constexpr int HeapOverflowError = 203;

// The report line for an error number at a code location.
std::string RunTimeErrorText(int number, unsigned long location);

[[noreturn]] void RunTimeError(int number);

// From the call on, an allocation that finds the heap exhausted ends the
// program with run-time error 203 instead of throwing.
void EndProgramOnHeapOverflow();
