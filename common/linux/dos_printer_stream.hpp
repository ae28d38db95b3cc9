#pragma once
// The printer LPT1. DOS_LPT1 names where its bytes go: a file or device
// path (appended to, so an earlier catalogue is never overwritten), or
// "|command" (piped to /bin/sh -c command). Without a setting they are
// appended to LPT1.PRN in the directory where the program started. Every
// write goes out at once.
#include <memory>
#include <string>

#include "text_file.hpp"

// Relative paths are taken from startDirectory. 0 when opened.
int OpenPrinterStream(const std::string& setting, const std::string& startDirectory,
                      std::unique_ptr<ByteStream>& stream);
// The printer opened for reading gives nothing and touches no target.
std::unique_ptr<ByteStream> PrinterReadStream(const std::string& setting, const std::string& startDirectory);
