#pragma once
// A memory model for the command runner's tests: the test sets every number
// the runner reads and sees every call that changes memory, in order.
#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos_memory.hpp"

namespace velmoria {

class TestMemory : public DosMemory {
public:
    uint32_t Heap = 0x30000;               // HeapPointer
    uint32_t TableStart = 0x90000;         // FreeTableStart
    uint32_t TableStartAfterAllocate = 0;  // 0: allocating leaves the table alone
    // clang-format off
    uint32_t Largest = 0x8000;          // LargestFreeBlock
    uint32_t NextBlock = 0x28000;       // what Allocate returns
    uint16_t Size = 0x8800;             // BlockSize
    uint16_t Stack = 0x4000;            // StackPointer
    uint32_t StackBase = 0x10000;       // StackSegmentBase
    int RefuseResizeCall = 0;           // 1: the first resize is refused, 2: the second
    // clang-format on

    // "Allocate 200", "Copy 28000 <- 8ff38 200", "Resize 4001", "Release 28000 200"
    // (addresses in hex, counts in decimal).
    std::vector<std::string> Calls;

    uint32_t HeapPointer() override { return Heap; }
    uint32_t FreeTableStart() override { return TableStart; }
    uint32_t LargestFreeBlock() override { return Largest; }
    uint32_t Allocate(uint16_t size) override;
    void Release(uint32_t address, uint16_t size) override;
    uint16_t BlockSize() override { return Size; }
    bool ResizeBlock(uint16_t paragraphs) override;
    uint16_t StackPointer() override { return Stack; }
    uint32_t StackSegmentBase() override { return StackBase; }
    void Copy(uint32_t destination, uint32_t source, uint16_t count) override;

private:
    int resizes_ = 0;
};

}  // namespace velmoria
