#pragma once
// Starting a host program in a child process and waiting for it: the one
// way the suite runs another program (a DOS program start, a printer
// command, the interpreter's pipelines).
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace velmoria {

struct ChildStart {
    std::string Program;                 // the file executed
    std::vector<std::string> Arguments;  // argv, the program's own name first
    std::vector<std::string> Environment;
    // Where it starts; empty, or a directory that is gone: where this process is.
    std::string Directory;
    // Each {from, to} makes descriptor from the child's descriptor to, in
    // this order; the rest keep what close-on-exec leaves them.
    std::vector<std::pair<int, int>> Descriptors;
    // In a session (and process group) of its own, without a controlling
    // terminal, so the end of this one's does not reach it.
    bool NewSession = false;
};

// Starts the program with every signal at its default action, none blocked,
// and the descriptor limit as this process found it. 0 with pid set once it
// runs; else the errno of the failure, the exec's included (the child is
// then gone).
int StartChild(const ChildStart& start, pid_t& pid);

enum class ChildWait { UntilEnded, IfEnded };

// waitpid(2) retried on EINTR: pid with status set once it has ended, 0 when
// it runs on (IfEnded), -1 with errno on a failure.
pid_t WaitChild(pid_t pid, int& status, ChildWait how = ChildWait::UntilEnded);

}  // namespace velmoria
