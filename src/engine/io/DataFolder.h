#pragma once
// The app's persistent data folder: one flat folder of plain files that survives restarts.
//
// Every operation takes a plain file name inside the folder. A name that is empty, contains "/", "\",
// ".." or a NUL byte is refused (logged as an error, the call fails) so that nothing outside the folder
// can be reached through it.
//
// AtomicReplace writes "<name>.tmp-<random hex>" next to the target, flushes and fsyncs it, renames it
// over the target and fsyncs the folder, so a reader sees either the old or the new content, never a
// mix. On a failure the old file is left as it was, the temporary file is removed, and the error is
// logged and returned.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
  public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Path() const { return root_; }

    // Creates the folder (and missing parents). True when it exists as a folder afterwards.
    bool Create();

    // Names of the regular files directly in the folder, sorted; sub-folders, links and other entries are
    // left out. Empty when the folder does not exist.
    std::vector<std::string> ListFiles() const;

    // Removes the regular file `name`. False when the name is refused, there is no such regular file, or
    // it could not be removed.
    bool Delete(std::string_view name);

    // The whole content of the regular file `name`; nullopt when it is missing, unreadable or refused.
    std::optional<std::string> Read(std::string_view name) const;

    // Atomically replaces (or creates) the file `name` with `bytes`, creating the folder if needed.
    bool AtomicReplace(std::string_view name, std::string_view bytes, std::string* error = nullptr);

    // The same for any file path; the temporary file goes into the file's own folder, which must exist.
    static bool AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes,
                                std::string* error = nullptr);

    // True for a plain file name as described above.
    static bool IsValidName(std::string_view name);

    // Test hook: called at each point of an atomic write; returning true simulates a crash there. The
    // write then stops and reports failure without cleaning up, exactly as a crash would leave it: the
    // temporary file stays on disk next to the untouched old file.
    //   AfterWrite:   the temporary file has been written but not yet fsynced.
    //   BeforeRename: the temporary file is complete and fsynced; the rename has not happened.
    enum class FaultPoint { AfterWrite, BeforeRename };
    static void SetFaultPointForTesting(std::function<bool(FaultPoint)> hook);

  private:
    std::filesystem::path root_;
};

} // namespace engine
