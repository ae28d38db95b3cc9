#pragma once
// Why a file operation failed, kept for the run-time error report: as DOS
// keeps extended error information about its last failed call, the last
// host error translated into a DOS error code is remembered with it, and a
// failed disk file operation is noted in the user's terms ("MENU.SYS could
// not be saved in /srv/apps: permission denied").
#include <memory>
#include <string>
#include <string_view>

#include "machine/text_file.hpp"

namespace velmoria {

// Called by the one translation of host errors, for every translation.
void RememberHostError(int hostErrno, int dosError);
// Before an operation, so that its failure is never explained by an earlier one's.
void ForgetHostError();

enum class FileAction { Read, Save };

// The reason is the host error behind dosError when that error was the
// last translated, else the DOS error's own words. hostPath names the file
// on the host; empty when the DOS name led to none.
std::string FileFailureText(FileAction action, std::string_view dosName, std::string_view hostPath, int dosError);
void NoteFileFailure(FileAction action, std::string_view dosName, std::string_view hostPath, int dosError);

// A disk file's stream whose failures are noted so (its Describe() is its host path).
std::unique_ptr<ByteStream> NotingFailures(std::unique_ptr<ByteStream> stream, FileAction action, std::string dosName);

}  // namespace velmoria
