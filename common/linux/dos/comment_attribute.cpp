#include "linux/dos/comment_attribute.hpp"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace velmoria {

namespace {

constexpr const char* CommentName = "user.xdg.comment";

}  // namespace

int ReadCommentAttribute(const std::string& path, std::string& utf8) {
    // Asked for its size and read, again while another writer makes it grow.
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), CommentName, nullptr, 0);
        if (size < 0) return errno;
        utf8.resize(static_cast<std::size_t>(size));
        const ssize_t got = getxattr(path.c_str(), CommentName, utf8.data(), utf8.size());
        if (got >= 0) {
            utf8.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
}

int WriteCommentAttribute(const std::string& path, std::string_view utf8) {
    return setxattr(path.c_str(), CommentName, utf8.data(), utf8.size(), 0) == 0 ? 0 : errno;
}

int RemoveCommentAttribute(const std::string& path) { return removexattr(path.c_str(), CommentName) == 0 ? 0 : errno; }

int CreateEmptyHostFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

}  // namespace velmoria
