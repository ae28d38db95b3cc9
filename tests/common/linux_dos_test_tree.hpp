#pragma once
// A temporary host directory tree for the DOS service tests, removed with
// everything in it (read-only directories included) when the test ends.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "linux_dos.hpp"

class TestTree {
public:
    TestTree() {
        char pattern[] = "/tmp/linux_dos_test.XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~TestTree() {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
        }
        chmod(root_.c_str(), 0700);
        std::filesystem::remove_all(root_, ignored);
    }
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }

    void Directory(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
    void File(const std::string& relative, const std::string& content = {}) const {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    void Link(const std::string& relative, const std::string& target) const {
        std::filesystem::create_symlink(target, Path(relative));
    }
    void Fifo(const std::string& relative) const { mkfifo(Path(relative).c_str(), 0644); }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& relative) const {
        struct stat st {};
        return lstat(Path(relative).c_str(), &st) == 0;
    }
    // Names in the directory, dot files included.
    std::vector<std::string> Names(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The tree as drive C:, started in the directory given.
    LinuxDosConfig Config(const std::string& start = {}, const std::string& moreDrives = {}) const {
        LinuxDosConfig config;
        config.Drives = "C=" + root_ + (moreDrives.empty() ? "" : ";" + moreDrives);
        config.StartDirectory = Path(start);
        config.Printer = Path("printer.out");
        return config;
    }

private:
    std::string root_;
};

// Every name a search returns, in order.
inline std::vector<std::string> SearchNames(DosServices& dos, std::string_view pattern, uint8_t attribute) {
    std::vector<std::string> names;
    SearchRecord record;
    for (int result = dos.FindFirst(pattern, attribute, record); result == 0; result = dos.FindNext(record)) {
        names.push_back(record.Name);
    }
    return names;
}
