#pragma once
// A fresh empty folder under the system's temporary folder, removed with the object (tests only).
#include <filesystem>
#include <string>

namespace testing_support {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "lc_test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return dir_; }
    // Writes `bytes` to a file below the folder, creating its parent folders.
    void Write(const std::string& relative, const std::string& bytes) const;

  private:
    std::filesystem::path dir_;
};

// Writes `bytes` to `file` as they are (no text conversion).
void WriteRaw(const std::filesystem::path& file, const std::string& bytes);

} // namespace testing_support
