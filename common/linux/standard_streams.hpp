#pragma once
// The three standard streams of a program, made safe to rely on, and room
// for the descriptors it opens.

namespace velmoria {

// A file opened later must never become a standard stream by accident (a
// program started with `2>&-` would otherwise write its error messages, or
// hold its standard error, on whatever it opened next), so each missing one
// is filled with /dev/null. Called before anything else opens a file; ends
// the process when even /dev/null cannot be opened.
void FillStandardStreams();

// A walk holds a descriptor per directory level: the soft limit of open
// files goes up to the hard limit (or the most the kernel allows a
// process, where the hard limit is unlimited). Called once at start.
void RaiseDescriptorLimit();

// In a freshly forked child: the limit as the program found it, since
// programs that loop over every possible descriptor or use select() suffer
// under a raised one. Async-signal-safe.
void RestoreDescriptorLimitInChild();

}  // namespace velmoria
