#include "support/Scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace sk::test {
namespace {

struct Folder {
    std::string path;
    pid_t owner = ::getpid();
    Folder() {
        path = (std::filesystem::path(::testing::TempDir()) / ("shopkeeper-" + std::to_string(owner))).string() + "/";
        std::error_code ec;
        std::filesystem::remove_all(path, ec);  // a folder left by an earlier process of the same id
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        // A forked child leaving through exit() must not take its parent's folder.
        if (::getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& ScratchDir() {
    static Folder folder;
    return folder.path;
}

std::filesystem::path FreshScratchFolder(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(ScratchDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace sk::test
