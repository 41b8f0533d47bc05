/*
 * Reads the pictures of a folder into memory and makes a GET endpoint for each, whose handler
 * answers with a copy of a reply built beforehand. Names are filtered before a file is opened, and
 * the filter asks for a known content type, so a picture that gets in has a type for its header.
 * Later requests don't touch the disk, so a changed file shows up after the table is built again.
 */
#include "devserver/ImageEndpoints.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#ifndef LC_DEVSERVER_IMAGES_DIR
// A relative path, so it resolves against the working directory unless the build defines the
// macro.
#define LC_DEVSERVER_IMAGES_DIR "tools/devserver/images"
#endif

namespace devserver {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::filesystem::path ImageEndpoints::DefaultFolder() { return LC_DEVSERVER_IMAGES_DIR; }

std::string ImageEndpoints::ContentType(std::string_view name) {
    const std::string lower = Lower(name);
    if (lower.ends_with(".png")) return "image/png";
    if (lower.ends_with(".jpg") || lower.ends_with(".jpeg")) return "image/jpeg";
    // The empty type is what makes IsPictureName refuse the name.
    return {};
}

// "cat_1.PNG" passes; ".png" fails on its first character, "a b.png" on the space and "a..png" on
// the double dot.
bool ImageEndpoints::IsPictureName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    return plain && name.find("..") == std::string_view::npos && !ContentType(name).empty();
}

std::vector<Endpoint> ImageEndpoints::FromFolder(const std::filesystem::path& folder, const LogFn& log) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overloads don't throw: a folder that can't be opened gives the end iterator
    // at once, and a failing step ends the loop with the files found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Only regular files directly in the folder; a link could lead out of it.
        if (!it->is_symlink(ec) && it->is_regular_file(ec) && IsPictureName(it->path().filename().string()))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the same table for the same files.
    std::sort(files.begin(), files.end());

    std::vector<Endpoint> table;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Inserting a buffer that yields no characters sets failbit on `bytes`, so an empty file
        // is left out here as well.
        if (!in || !bytes) {
            if (log) log("devserver: picture " + file.string() + " cannot be read");
            continue;
        }
        Reply reply;
        reply.headers = {{"Content-Type", ContentType(name)}};
        reply.body = bytes.str();
        // Copies of the handler share this one constant reply instead of duplicating the picture's
        // bytes; each call returns its own copy.
        auto shared = std::make_shared<const Reply>(std::move(reply));
        table.push_back({"GET", std::string(kPathPrefix) + name,
                         [shared](const RecordedRequest&, Context&) { return *shared; }});
    }
    return table;
}

std::vector<Endpoint> ImageEndpoints::Builtin() {
    return FromFolder(DefaultFolder(), [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    });
}

} // namespace devserver
