#include "machine/runtime_error.hpp"

#include <gtest/gtest.h>

#include <cstddef>

#include "program_harness.hpp"

using namespace velmoria;

namespace {

TEST(RunTimeError, ReportLineAndExitCode) {
    EXPECT_EQ(RunTimeErrorText(2, 0x12345678), "Runtime error 002 at 1234:5678.");
    const ProgramRun run = RunProgram({}, [](Console&, HeadlessBackend&) -> int { RunTimeError(160); });
    EXPECT_EQ(run.ExitCode, 160);
    EXPECT_EQ(run.LastWords.substr(0, 21), "Runtime error 160 at ");
}

TEST(RunTimeError, AnExhaustedHeapIsError203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends an impossible allocation itself";
#else
    const ProgramRun run = RunProgram({}, [](Console&, HeadlessBackend&) {
        EndProgramOnHeapOverflow();
        // Called directly, the allocation cannot be optimised away.
        void* never = ::operator new(static_cast<std::size_t>(-1) / 2);
        ::operator delete(never);
        return 1;
    });
    EXPECT_EQ(run.ExitCode, HeapOverflowError);
    EXPECT_EQ(run.LastWords.substr(0, 17), "Runtime error 203");
#endif
}

}  // namespace
