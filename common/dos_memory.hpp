#pragma once
// The program's DOS memory block and heap as the command runner sees them.
// Addresses are 20-bit linear addresses.
// (Filled in with the command runner.)
class DosMemory;
