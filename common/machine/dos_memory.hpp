#pragma once
// The program's DOS memory block and heap as the command runner sees them.
// Addresses are 20-bit linear addresses (segment * 16 + offset); a linear
// address stands for its normalised segment:offset, so the runner never has
// to normalise one itself.
#include <cstdint>

namespace velmoria {

constexpr uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
}

class DosMemory {
public:
    virtual ~DosMemory() = default;

    // Just above the highest heap block in use.
    virtual uint32_t HeapPointer() = 0;
    // The lowest address of the memory manager's free-block table, which
    // grows downward from the top of the heap region; the top itself when
    // no block is free.
    virtual uint32_t FreeTableStart() = 0;
    // Bytes of the largest free heap block.
    virtual uint32_t LargestFreeBlock() = 0;
    virtual uint32_t Allocate(uint16_t size) = 0;
    virtual void Release(uint32_t address, uint16_t size) = 0;

    // The program block's size in paragraphs: the word at offset 3 of the
    // memory control block one paragraph below the program segment prefix.
    virtual uint16_t BlockSize() = 0;
    // DOS resize of the program block; false when DOS refuses.
    virtual bool ResizeBlock(uint16_t paragraphs) = 0;

    // The offset of the top of the live stack within the stack segment.
    virtual uint16_t StackPointer() = 0;
    // The linear address of offset 0 of the stack segment.
    virtual uint32_t StackSegmentBase() = 0;

    virtual void Copy(uint32_t destination, uint32_t source, uint16_t count) = 0;
};

}  // namespace velmoria
