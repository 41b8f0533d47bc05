#pragma once
// Pictures for the game's image caches: GET "/images/NAME" answers the picture file NAME of a folder
// (tools/devserver/images of the source tree: small PNG and JPEG files of distinct sizes) with its bytes
// and its type ("image/png" or "image/jpeg").
//
// The folder is read once, when the endpoints are made, into one endpoint per picture, so only the plain
// names found there can be asked for: letters, digits, "-", "_" and ".", not starting with ".", ending in
// ".png", ".jpg" or ".jpeg". Anything else ("..", "/", another file of the folder, a missing name) is
// answered by the server's 404 {"code":404,"msg":"not found"}. Failures (500, other bodies, oversized or
// stalled replies) are scripted by tests with queued replies on the same paths.
#include "devserver/Endpoint.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

class ImageEndpoints {
  public:
    using LogFn = std::function<void(const std::string& line)>;

    static constexpr std::string_view kPathPrefix = "/images/";

    // The picture folder of the source tree.
    static std::filesystem::path DefaultFolder();
    // One GET endpoint per picture of `folder`; a picture that cannot be read is left out with a line to
    // `log` (when given). None for a missing folder.
    static std::vector<Endpoint> FromFolder(const std::filesystem::path& folder, const LogFn& log = {});
    // The endpoints of the source tree's folder (faults go to standard error).
    static std::vector<Endpoint> Builtin();

    // Whether `name` is a picture name that may be served (see above).
    static bool IsPictureName(std::string_view name);
    // "image/png" or "image/jpeg" by the name's extension (case-insensitive); empty for other names.
    static std::string ContentType(std::string_view name);
};

} // namespace devserver
