#pragma once
// What a failed save was to write, kept for the user in their own state
// directory ($XDG_STATE_HOME/velmoria, else ~/.local/state/velmoria), so
// that no edit ends with the program that could not save it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/text_file.hpp"

namespace velmoria {

struct RecoveryPlace {
    std::string Directory;  // absolute; empty when the environment names none
    std::string Home;       // shown as "~" where the directory starts with it
};

// From NAME=value strings; a relative path counts as none.
RecoveryPlace RecoveryPlaceFrom(const std::vector<std::string>& environment);

// A save's stream that keeps a copy of every byte written. When the save
// fails (a write, the commit, or already the create: then save is null and
// createError says why), the commit writes the copy to the recovery file,
// adds where to the failure's explanation and returns the failure. A failed
// write shows only at the commit, so that the copy is whole by then.
std::unique_ptr<ByteStream> KeepingForRecovery(std::unique_ptr<ByteStream> save, int createError, RecoveryPlace place,
                                               std::string hostPath);

}  // namespace velmoria
