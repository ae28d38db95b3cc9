#pragma once
// The program's memory on Linux. The host's allocator keeps no bookkeeping
// above the heap, so the free-block table is always empty; the block has
// ample room above the heap and DOS never refuses to resize it.
#include "machine/dos_memory.hpp"

namespace velmoria {

class LinuxMemory : public DosMemory {
public:
    uint32_t HeapPointer() override { return heapPointer_; }
    uint32_t FreeTableStart() override { return HeapTop; }
    uint32_t LargestFreeBlock() override { return 0; }
    uint32_t Allocate(uint16_t size) override;
    void Release(uint32_t address, uint16_t size) override;
    uint16_t BlockSize() override { return blockSize_; }
    bool ResizeBlock(uint16_t paragraphs) override;
    uint16_t StackPointer() override { return StackTop; }
    uint32_t StackSegmentBase() override { return LinearAddress(StackSegment, 0); }
    void Copy(uint32_t destination, uint32_t source, uint16_t count) override;

private:
    // A plausible layout of a 640K machine: the program segment prefix at
    // 0800h, a 16K stack, the heap from 2000h to the top of the block.
    static constexpr uint16_t ProgramSegment = 0x0800;
    static constexpr uint16_t StackSegment = 0x1C00;
    static constexpr uint16_t StackTop = 0x4000;
    static constexpr uint32_t HeapBase = LinearAddress(0x2000, 0);
    static constexpr uint16_t FullBlockSize = 0xA000 - ProgramSegment;
    static constexpr uint32_t HeapTop = LinearAddress(ProgramSegment + FullBlockSize, 0);

    uint32_t heapPointer_ = HeapBase;
    uint16_t blockSize_ = FullBlockSize;
};

}  // namespace velmoria
