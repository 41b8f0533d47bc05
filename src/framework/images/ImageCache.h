#pragma once
// Turns picture addresses into sprites, keeping every sprite in memory for the rest of the process and
// every downloaded picture as a PNG file in a cache folder, so that later runs read the file instead of
// the network. QM::WebImageManager and ImageLoader each own one, with their own folder, file names and
// log line.
//
// Load(url, callback):
//  - an empty url is answered with null at once;
//  - a url whose sprite is in memory is answered with it at once, before Load returns;
//  - every other request waits in the queue (taskList) and is answered in a later frame. The queue is
//    worked one request at a time, oldest first:
//      * only http and https addresses are loaded; anything else ("file://", "ftp://", ...) fails
//        without touching the disk or the network;
//      * when the cache file of the url exists it is read from the folder and decoded (PNG); a file that
//        does not decode is deleted and the url downloaded instead;
//      * otherwise the url is downloaded through the engine's HTTP client (redirects followed, body at
//        most kMaxDownloadBytes, kDownloadTimeoutSeconds for the whole transfer) and decoded as PNG or
//        JPEG; the picture is then written to its cache file as PNG (atomic replace, folder created when
//        missing). A failed write is logged with the cache's own line and the sprite still goes out.
//    Widths and heights over kMaxDimension are refused. The sprite covers the whole texture with its
//    pivot at the lower-left corner and is kept in memory under the url. Every waiting request for that
//    url is then answered with it, the latest first, and the next request begins.
//  - Any failure answers every waiting request for the url with null and stores nothing, so the next
//    request for it tries again.
//
// Main thread only. A callback may call Load again. Stop (and the destructor) cancel the work under way
// and drop the waiting requests without answering them.
#include "engine/io/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

namespace engine {
class Runtime;
namespace http {
struct Response;
}
} // namespace engine

class ImageCache {
  public:
    static constexpr std::size_t kMaxDownloadBytes = std::size_t{4} << 20;
    static constexpr double kDownloadTimeoutSeconds = 30;
    static constexpr int kMaxDimension = 2048;

    using Callback = std::function<void(engine::SpritePtr)>;

    // One waiting request: the address and the callback to answer (may be empty).
    struct Task {
        std::string Url;
        Callback callback;
        Task(std::string _url, Callback _callback) : Url(std::move(_url)), callback(std::move(_callback)) {}
    };

    struct Settings {
        std::filesystem::path folder;                            // where the cache files live
        std::function<std::string(const std::string&)> fileName; // the cache file name of an address
        std::string writeFailureLog; // a failed write logs this followed by the reason
        double downloadTimeoutSeconds = kDownloadTimeoutSeconds;
    };

    ImageCache(engine::Runtime& rt, Settings settings);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    void Load(const std::string& url, Callback callback);
    // Whether the cache file of `url` exists (false for an empty url).
    bool HasFile(const std::string& url) const;
    // The cache file of `url`.
    std::filesystem::path FilePath(const std::string& url) const;
    // Cancels the request under way and drops the waiting ones unanswered.
    void Stop();

    const std::deque<Task>& taskList() const { return taskList_; }
    const std::unordered_map<std::string, engine::SpritePtr>& imageCache() const { return imageCache_; }
    // A request is being worked on.
    bool working() const { return working_; }
    const Settings& GetSettings() const { return settings_; }

  private:
    void StartNext();
    void Begin(const std::string& url);
    void ReadFile(const std::string& url);
    void Download(const std::string& url);
    void Downloaded(const std::string& url, const engine::http::Response& response);
    void Store(const std::string& url, const engine::Texture& texture);
    void Finish(const std::string& url, engine::SpritePtr sprite);
    // Runs `step` in the HTTP phase of a later frame (one step at a time).
    void Defer(std::function<void()> step);
    void CancelDeferred();

    engine::Runtime& rt_;
    Settings settings_;
    std::deque<Task> taskList_;
    std::unordered_map<std::string, engine::SpritePtr> imageCache_;
    bool working_ = false;
    std::uint64_t request_ = 0; // the download under way, 0 when none
    int hook_ = 0;              // the frame hook of a deferred step, 0 when none
    std::uint64_t deferredFrame_ = 0;
    std::function<void()> deferred_;
};
