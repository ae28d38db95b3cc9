#include "temp_tree.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "linux/host_fd.hpp"

namespace velmoria {

namespace {

// Whether the process stands in the directory identified, or below it, or
// in a directory that is gone: walked up by descriptors, so no depth of
// tree is too deep for it.
bool StandsWithin(dev_t device, ino_t inode) {
    HostFd here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!here.IsOpen() || fstat(here.Get(), &st) != 0 || st.st_nlink == 0) return true;
    for (;;) {
        if (st.st_dev == device && st.st_ino == inode) return true;
        HostFd parent(openat(here.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!parent.IsOpen() || fstat(parent.Get(), &above) != 0) return false;
        if (above.st_dev == st.st_dev && above.st_ino == st.st_ino) return false;  // the top of the host's tree
        here = std::move(parent);
        st = above;
    }
}

}  // namespace

TempTree::TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
    // Without its directory no test could mean anything, and an empty root
    // would put every path at the top of the host's tree.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    root_ = pattern;
    struct stat st {};
    if (stat(root_.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    std::error_code ignored;
    leaveTo_ = std::filesystem::current_path(ignored).string();
}

TempTree::~TempTree() {
    // A test that went into its tree (or whose DOS services did) leaves it
    // first, so that the tests after it start in a directory that exists.
    if (StandsWithin(device_, inode_)) {
        std::error_code ignored;
        if (leaveTo_.empty() || chdir(leaveTo_.c_str()) != 0 || StandsWithin(device_, inode_)) {
            if (chdir(std::filesystem::temp_directory_path(ignored).c_str()) != 0) (void)!chdir("/");
        }
    }
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(root_.c_str(), 0700);
    std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

void TempTree::Dir(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }

void TempTree::File(const std::string& relative, const std::string& bytes, mode_t mode) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
}

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempTree::Exists(const std::string& relative) const {
    struct stat st {};
    return lstat(Path(relative).c_str(), &st) == 0;
}

void TempTree::Link(const std::string& relative, const std::string& target) const {
    std::filesystem::create_symlink(target, Path(relative));
}

void TempTree::Fifo(const std::string& relative) const { mkfifo(Path(relative).c_str(), 0644); }

}  // namespace velmoria
