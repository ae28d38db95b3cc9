#pragma once
// A fresh host directory for one test, removed with all it holds (read-only
// directories included) when the test is done; a process standing in it
// then goes back where it stood when the tree was made. Paths given to it
// are relative to its root.
#include <sys/types.h>

#include <string>

namespace velmoria {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    // "" is the root itself.
    std::string Path(const std::string& relative) const;
    // With any directories above it.
    void Dir(const std::string& relative) const;
    // Exactly these bytes, in a file with this mode, with any directories above it.
    void File(const std::string& relative, const std::string& bytes = "", mode_t mode = 0644) const;
    // "" when there is no such file.
    std::string Read(const std::string& relative) const;
    // True for a link too, whether or not it leads anywhere.
    bool Exists(const std::string& relative) const;
    void Link(const std::string& relative, const std::string& target) const;
    void Fifo(const std::string& relative) const;

private:
    std::string root_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string leaveTo_;  // where the process stood when the tree was made
};

}  // namespace velmoria
