/*
 * Reads, lists, deletes and atomically replaces files in one flat folder. Names coming from
 * callers pass IsValidName before they are joined to the root, and Read and Delete then accept
 * regular files only. AtomicReplace adds the folder creation and hands over to AtomicWriteFile,
 * which goes through a temporary file in a fixed order: write, fsync, close, rename, folder fsync.
 * Fail is the common exit that logs and fills the caller's error text.
 */
#include "engine/io/DataFolder.h"

#include "engine/platform/Log.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// One hook for the whole process, not per DataFolder, because AtomicWriteFile is static. An empty
// function means no simulated faults.
std::function<bool(DataFolder::FaultPoint)>& FaultHook() {
    static std::function<bool(DataFolder::FaultPoint)> hook;
    return hook;
}

bool FaultAt(DataFolder::FaultPoint point) {
    auto& hook = FaultHook();
    return hook && hook(point);
}

// 16 hex digits from the system's random source, so that concurrent writers never share a temp name.
std::string RandomSuffix() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // High nibble first, so the byte 0x3f becomes "3f"; 8 bytes give 16 digits.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

std::string ErrnoText(const std::string& what, const fs::path& p, int err) {
    return what + " " + p.string() + ": " + std::strerror(err);
}

// Returns false so that callers can write "return Fail(...)". The text is logged before it is
// moved into error, which may be null.
bool Fail(std::string text, std::string* error) {
    Log::Error("data folder: " + text);
    if (error) *error = std::move(text);
    return false;
}

// write may accept fewer bytes than asked: if 4 of 10 are taken, the loop goes on at offset 4 with
// 6 left. On failure errno is still set for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable.
bool SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file does not count as one.
    return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

} // namespace

bool DataFolder::IsValidName(std::string_view name) {
    if (name.empty()) return false;
    // The explicit length 3 keeps the NUL in the set; without it the view would end after the
    // backslash.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // Refuses two dots anywhere, so "a..b" is refused too.
    if (name.find("..") != std::string_view::npos) return false;
    return name != ".";
}

bool DataFolder::Create() {
    std::error_code ec;
    fs::create_directories(root_, ec);
    // The folder's existence decides, because create_directories also returns false when the
    // folder was already there.
    if (fs::is_directory(root_, ec)) return true;
    Log::Error("data folder: cannot create " + root_.string() + (ec ? ": " + ec.message() : std::string()));
    return false;
}

std::vector<std::string> DataFolder::ListFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(root_, ec);
    if (ec) return names;
    for (const auto& entry : it) {
        if (entry.symlink_status(ec).type() == fs::file_type::regular)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool DataFolder::Delete(std::string_view name) {
    if (!IsValidName(name)) return Fail("refused file name \"" + std::string(name) + "\"", nullptr);
    fs::path p = root_ / std::string(name);
    if (!IsRegularFile(p)) return false;
    std::error_code ec;
    // A false result without an error code means that the file vanished after the check above,
    // which is not logged.
    if (!fs::remove(p, ec)) {
        if (ec) Fail("cannot delete " + p.string() + ": " + ec.message(), nullptr);
        return false;
    }
    return true;
}

std::optional<std::string> DataFolder::Read(std::string_view name) const {
    if (!IsValidName(name)) {
        Fail("refused file name \"" + std::string(name) + "\"", nullptr);
        return std::nullopt;
    }
    fs::path p = root_ / std::string(name);
    if (!IsRegularFile(p)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file sets just the failbit of out, so it yields an empty string and not nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

bool DataFolder::AtomicReplace(std::string_view name, std::string_view bytes, std::string* error) {
    if (!IsValidName(name)) return Fail("refused file name \"" + std::string(name) + "\"", error);
    if (!Create()) {
        // Create has logged the reason.
        if (error) *error = "cannot create the folder " + root_.string();
        return false;
    }
    return AtomicWriteFile(root_ / std::string(name), bytes, error);
}

bool DataFolder::AtomicWriteFile(const fs::path& file, std::string_view bytes, std::string* error) {
    if (file.filename().empty()) return Fail("no file name in " + file.string(), error);
    fs::path folder = file.parent_path();
    // A bare name such as "a.txt" has an empty parent path, which could not be opened for the
    // folder fsync.
    if (folder.empty()) folder = ".";
    fs::path temp = file;
    temp += ".tmp-" + RandomSuffix();

    // O_EXCL makes the open fail if the name exists, so another writer's temporary file is not
    // overwritten.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(ErrnoText("cannot create", temp, errno), error);

    // Callers build the message from errno as the argument, before close and remove in here can
    // change it.
    auto abandon = [&](std::string text) {
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::remove(temp, ec);
        return Fail(std::move(text), error);
    };

    if (!WriteAll(fd, bytes)) return abandon(ErrnoText("cannot write", temp, errno));
    if (FaultAt(FaultPoint::AfterWrite)) {
        ::close(fd);
        return Fail("simulated crash after writing " + temp.string(), error);
    }
    // Must come before the rename, or a power loss could leave the target's name pointing at
    // content that was not yet on disk.
    if (::fsync(fd) != 0) return abandon(ErrnoText("cannot flush", temp, errno));
    int closed = ::close(fd);
    // Tells abandon that the descriptor is gone, so that it is not closed twice, even when close
    // reported an error.
    fd = -1;
    if (closed != 0) return abandon(ErrnoText("cannot close", temp, errno));
    if (FaultAt(FaultPoint::BeforeRename))
        return Fail("simulated crash before renaming " + temp.string(), error);
    if (::rename(temp.c_str(), file.c_str()) != 0)
        return abandon(ErrnoText("cannot rename " + temp.string() + " over", file, errno));
    if (!SyncFolder(folder)) {
        // The new content is in place; only the durability of the rename is in doubt.
        Log::Warning("data folder: cannot flush the folder " + folder.string());
    }
    return true;
}

void DataFolder::SetFaultPointForTesting(std::function<bool(FaultPoint)> hook) {
    FaultHook() = std::move(hook);
}

} // namespace engine
