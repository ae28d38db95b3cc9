#include <gtest/gtest.h>

#include <cerrno>

#include "linux/dos/dos_errors.hpp"

using namespace velmoria;

namespace {

TEST(DosErrorFromErrnoTest, MapsHostErrorsToDosCodes) {
    struct Case {
        int HostErrno;
        HostOperation Operation;
        int Dos;
    };
    const Case cases[] = {
        {ENOENT, HostOperation::Other, 2},     {ENOTDIR, HostOperation::Other, 3},  {EMFILE, HostOperation::Other, 4},
        {EACCES, HostOperation::Other, 5},     {ENOMEM, HostOperation::Other, 8},   {EROFS, HostOperation::Write, 150},
        {ENXIO, HostOperation::Write, 152},    {ENOSPC, HostOperation::Write, 160}, {EDQUOT, HostOperation::Write, 160},
        {EIO, HostOperation::Write, 160},      {EIO, HostOperation::Read, 161},     {EIO, HostOperation::Other, 162},
        {EHOSTDOWN, HostOperation::Read, 162},  // anything else: a general failure
    };
    for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.HostErrno, c.Operation), c.Dos) << c.HostErrno;
}

}  // namespace
