#include "linux/dos/linux_memory.hpp"

namespace velmoria {

// Nothing is ever freed into a table, so the model's heap only grows and
// shrinks at its top.
uint32_t LinuxMemory::Allocate(uint16_t size) {
    const uint32_t block = heapPointer_;
    heapPointer_ += size;
    return block;
}

void LinuxMemory::Release(uint32_t address, uint16_t size) {
    if (address + size == heapPointer_) heapPointer_ = address;
}

bool LinuxMemory::ResizeBlock(uint16_t paragraphs) {
    blockSize_ = paragraphs;
    return true;
}

// The table is always empty, so there are no bytes to move.
void LinuxMemory::Copy(uint32_t, uint32_t, uint16_t) {}

}  // namespace velmoria
