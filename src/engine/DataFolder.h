/*
 * Stores a root path and hands it out by reference, so the result must not outlive the object.
 */
#pragma once
#include <filesystem>
namespace engine {
class DataFolder {
  public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& Path() const { return root_; }

  private:
    std::filesystem::path root_;
};
} // namespace engine
