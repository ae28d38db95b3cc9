#include "runtime_error.hpp"

#include <cstdio>
#include <new>

#include "program_exit.hpp"

std::string RunTimeErrorText(int number, unsigned long location) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04lX:%04lX.", number % 1000,
                  (location >> 16) & 0xFFFF, location & 0xFFFF);
    return text;
}

void RunTimeError(int number) {
    // The caller's address stands in for the segment:offset of the fault.
    const auto location = reinterpret_cast<unsigned long>(__builtin_return_address(0));
    ExitProgram(number, RunTimeErrorText(number, location));
}

void EndProgramOnHeapOverflow() {
    std::set_new_handler([] { RunTimeError(HeapOverflowError); });
}
