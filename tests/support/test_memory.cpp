#include "test_memory.hpp"

#include <cstdio>

namespace velmoria {

namespace {

std::string Format(const char* format, unsigned long a, unsigned long b = 0, unsigned long c = 0) {
    char text[80];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

uint32_t TestMemory::Allocate(uint16_t size) {
    Calls.push_back(Format("Allocate %lu", size));
    if (TableStartAfterAllocate != 0) TableStart = TableStartAfterAllocate;
    return NextBlock;
}

void TestMemory::Release(uint32_t address, uint16_t size) { Calls.push_back(Format("Release %lx %lu", address, size)); }

bool TestMemory::ResizeBlock(uint16_t paragraphs) {
    Calls.push_back(Format("Resize %lx", paragraphs));
    if (++resizes_ == RefuseResizeCall) return false;
    Size = paragraphs;
    return true;
}

void TestMemory::Copy(uint32_t destination, uint32_t source, uint16_t count) {
    Calls.push_back(Format("Copy %lx <- %lx %lu", destination, source, count));
}

}  // namespace velmoria
