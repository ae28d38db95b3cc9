#include "linux/dos/dos_failures.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "linux/dos/dos_errors.hpp"

using namespace velmoria;

namespace {

// The reason is the host's when its error was the one translated last into
// this DOS error, the DOS error's own words otherwise.
TEST(FileFailureText, SaysWhatFailedWhereAndWhy) {
    struct Case {
        const char* what;
        int hostErrno;  // translated just before; 0: none
        FileAction action;
        const char* dosName;
        const char* hostPath;
        int dosError;
        const char* text;
    };
    const Case cases[] = {
        {"a save the host refused", EACCES, FileAction::Save, "MENU.SYS", "/srv/apps/MENU.SYS", 5,
         "MENU.SYS could not be saved in /srv/apps: permission denied"},
        {"a full disk", ENOSPC, FileAction::Save, "C:\\WORK\\INFO.DIR", "/srv/work/info.dir", DosWriteFault,
         "INFO.DIR could not be saved in /srv/work: no space left on device"},
        {"a read fault", EIO, FileAction::Read, "D:MEM", "/proc/self/mem", DosReadFault,
         "MEM could not be read from /proc/self: input/output error"},
        {"a file in the root", EROFS, FileAction::Save, "C:\\MENU.SYS", "/MENU.SYS", DosWriteProtected,
         "MENU.SYS could not be saved in /: read-only file system"},
        {"no host error behind it", 0, FileAction::Save, "MENU.SYS", "/srv/apps/MENU.SYS", 5,
         "MENU.SYS could not be saved in /srv/apps: access denied"},
        {"an earlier host error of another kind", ENOENT, FileAction::Save, "MENU.SYS", "/srv/apps/MENU.SYS", 5,
         "MENU.SYS could not be saved in /srv/apps: access denied"},
        {"no host path: the DOS path as given", 0, FileAction::Save, "C:\\NOWHERE\\INFO.DIR", "", 3,
         "C:\\NOWHERE\\INFO.DIR could not be saved: path not found"},
        {"an error without words", 0, FileAction::Save, "MENU.SYS", "/srv/MENU.SYS", 99,
         "MENU.SYS could not be saved in /srv: DOS error 99"},
    };
    for (const Case& c : cases) {
        ForgetHostError();
        const HostOperation operation = c.action == FileAction::Read ? HostOperation::Read : HostOperation::Write;
        if (c.hostErrno != 0) DosErrorFromErrno(c.hostErrno, operation);
        EXPECT_EQ(FileFailureText(c.action, c.dosName, c.hostPath, c.dosError), c.text) << c.what;
    }
}

}  // namespace
