#pragma once
// The printer LPT1. DOS_LPT1 names where its bytes go: a file or device
// path (appended to, so an earlier catalogue is never overwritten), or
// "|command" (piped to /bin/sh -c command). Without a setting they are
// appended to LPT1.PRN in the directory where the program started. Every
// write goes out at once.
//
// A printer file is opened link by link, a link of another user refused.
// It is held (flock) for each job, so another program's job into the same
// file waits and follows it whole; between jobs nothing is held.
//
// A command runs in a session of its own, in the directory where the
// program started, with the suite's programs on its PATH, so the end of the
// program's terminal session does not cut it short, and the program's end
// waits for it: the printer is closed, the wait is announced on standard
// error once it takes a moment, and Ctrl-C stops it, leaving the command
// running. A command that failed is reported there with the last line it
// wrote to its standard error, and at the end of the job that finds it
// failed in the printer's description.
//
// Every wait on the printer (one that stops taking bytes, a file another
// job holds) ends as soon as the program is to end (wait_stop.hpp); a
// command found so is left running at the end, not waited for.
#include <memory>
#include <string>

#include "machine/text_file.hpp"

namespace velmoria {

// Relative paths are taken from startDirectory. 0 when opened; when a file
// target cannot be opened, the error, with stream still set to a printer
// that fails every write and whose description names the path and why.
int OpenPrinterStream(const std::string& setting, const std::string& startDirectory,
                      std::unique_ptr<ByteStream>& stream);
// The printer opened for reading gives nothing and touches no target.
std::unique_ptr<ByteStream> PrinterReadStream(const std::string& setting, const std::string& startDirectory);

// The printer as a host descriptor (close-on-exec) for another program's
// standard output; the caller closes it. A command started for it is waited
// for by WaitForPrinterCommands. 0 when opened, else the DOS error.
int OpenPrinterDescriptor(const std::string& setting, const std::string& startDirectory, int& fd);

// Closes every printer command's input and waits for each to end, as at the
// program's end (where it runs by itself); reports those that failed.
void WaitForPrinterCommands();

}  // namespace velmoria
