#pragma once
// A file's user.xdg.comment, the description that the desktop's file
// managers show and that copies and moves carry along. The DOS services
// have nothing like it, so describe reaches it here, by host path.
// Results are errno values: 0 when done, ENODATA where there is none.
#include <string>
#include <string_view>

namespace velmoria {

int ReadCommentAttribute(const std::string& path, std::string& utf8);
int WriteCommentAttribute(const std::string& path, std::string_view utf8);
int RemoveCommentAttribute(const std::string& path);
// Creates an empty file that must not be there yet, as the umask allows.
int CreateEmptyHostFile(const std::string& path);

}  // namespace velmoria
