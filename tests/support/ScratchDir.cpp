/*
 * Creates a uniquely named temporary folder, writes files below it and removes the tree on
 * destruction.
 */
#include "support/ScratchDir.h"

#include <atomic>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running in parallel, the counter separates folders
    // within one: process 41 could get lc_test_41_0, then lc_test_41_1.
    dir_ = fs::temp_directory_path() /
           (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports filesystem errors without throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    WriteRaw(p, bytes);
}

void WriteRaw(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace testing_support
