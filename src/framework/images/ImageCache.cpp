/*
 * Serves pictures by address from memory, then from PNG files in a folder, then over HTTP. Load
 * answers a picture held in memory at once and queues the rest; one address is worked on at a
 * time, and working_ guards that. Every path for a queued address ends in Finish, which answers
 * all requests waiting for it, with null on failure, and starts the next one. Steps that need no
 * download are deferred to a later frame, so their callbacks do not run inside Load.
 */
#include "framework/images/ImageCache.h"

#include "engine/core/Guarded.h"
#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Http.h"
#include "engine/io/ImageDecoder.h"
#include "engine/io/Png.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    // The size test must come first, since std::equal would otherwise read past the end of a short
    // text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // non-ASCII bytes.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsWebAddress(std::string_view url) {
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

// Addresses may carry tokens in their query: only the redacted form is logged.
std::string ForLog(const std::string& url) { return engine::http::Client::RedactUrl(url); }

} // namespace

ImageCache::ImageCache(engine::Runtime& rt, Settings settings) : rt_(rt), settings_(std::move(settings)) {}

ImageCache::~ImageCache() { Stop(); }

std::filesystem::path ImageCache::FilePath(const std::string& url) const {
    return settings_.folder / settings_.fileName(url);
}

bool ImageCache::HasFile(const std::string& url) const {
    if (url.empty()) return false;
    std::error_code ec;
    // With the error_code overload a file system error reads as no file instead of throwing.
    return std::filesystem::is_regular_file(FilePath(url), ec);
}

void ImageCache::Load(const std::string& url, Callback callback) {
    if (url.empty()) {
        if (callback) callback(nullptr);
        return;
    }
    if (auto it = imageCache_.find(url); it != imageCache_.end()) {
        // Copied out first, so the callback gets its own reference whatever it does to the cache.
        engine::SpritePtr sprite = it->second;
        if (callback) callback(std::move(sprite));
        return;
    }
    taskList_.emplace_back(url, std::move(callback));
    StartNext();
}

// Waiting callbacks are dropped without being called. Pictures already in memory stay, and a later
// Load can start work again.
void ImageCache::Stop() {
    if (request_ != 0) rt_.Http().Cancel(request_);
    request_ = 0;
    CancelDeferred();
    taskList_.clear();
    working_ = false;
}

void ImageCache::StartNext() {
    if (working_ || taskList_.empty()) return;
    working_ = true;
    Begin(taskList_.front().Url);
}

void ImageCache::Begin(const std::string& url) {
    if (!IsWebAddress(url)) {
        // The address is captured by value because url refers to the queue's front entry, which
        // Stop or Finish can erase.
        Defer([this, url] {
            engine::Log::Warning("ImageCache: refused " + ForLog(url) + ": only http and https are loaded");
            Finish(url, nullptr);
        });
    } else if (HasFile(url)) {
        Defer([this, url] { ReadFile(url); });
    } else {
        Download(url);
    }
}

// A file that has vanished since HasFile, or that does not decode, falls through to a fresh
// download, so the request is still answered.
void ImageCache::ReadFile(const std::string& url) {
    engine::DataFolder folder(settings_.folder);
    const std::string name = settings_.fileName(url);
    if (std::optional<std::string> bytes = folder.Read(name)) {
        std::string why;
        if (std::optional<engine::Texture> texture = engine::Png::Decode(*bytes, kMaxDimension, &why)) {
            auto shared = std::make_shared<const engine::Texture>(std::move(*texture));
            // The sizes are read before shared is moved into the sprite, which leaves it empty.
            const float w = static_cast<float>(shared->width);
            const float h = static_cast<float>(shared->height);
            engine::SpritePtr sprite = engine::Sprite::FromTexture(std::move(shared), {0, 0, w, h}, {0, 0});
            imageCache_[url] = sprite;
            Finish(url, std::move(sprite));
            return;
        }
        engine::Log::Warning("ImageCache: cache file " + name + " is unreadable (" + why +
                             "), deleted; loading " + ForLog(url) + " again");
        folder.Delete(name);
    }
    Download(url);
}

void ImageCache::Download(const std::string& url) {
    engine::http::Request request;
    request.url = url;
    request.followRedirects = true;
    request.maxBytes = kMaxDownloadBytes;
    request.timeoutSeconds = settings_.downloadTimeoutSeconds;
    // The callback cannot outlive this object: Stop, run by the destructor, cancels the request.
    request_ = rt_.Http().Send(std::move(request), [this, url](const engine::http::Response& response) {
        // Cleared before the response is handled: a callback may call Stop, or Finish may start
        // another download whose id must not be overwritten.
        request_ = 0;
        Downloaded(url, response);
    });
}

void ImageCache::Downloaded(const std::string& url, const engine::http::Response& response) {
    // Only 200 to 299 counts as success, so a 304 or 404 answers null.
    if (response.transportError || response.status < 200 || response.status >= 300) {
        std::string why =
            response.transportError ? response.error : "HTTP status " + std::to_string(response.status);
        engine::Log::Warning("ImageCache: download of " + ForLog(url) + " failed: " + why);
        Finish(url, nullptr);
        return;
    }
    std::string why;
    std::optional<engine::Texture> texture = engine::ImageDecoder::Decode(response.body, kMaxDimension, &why);
    if (!texture) {
        engine::Log::Warning("ImageCache: " + ForLog(url) + " is not a usable picture: " + why);
        Finish(url, nullptr);
        return;
    }
    auto shared = std::make_shared<const engine::Texture>(std::move(*texture));
    // A failed write is only logged, and the caller still gets the picture.
    Store(url, *shared);
    const float w = static_cast<float>(shared->width);
    const float h = static_cast<float>(shared->height);
    engine::SpritePtr sprite = engine::Sprite::FromTexture(std::move(shared), {0, 0, w, h}, {0, 0});
    imageCache_[url] = sprite;
    Finish(url, std::move(sprite));
}

void ImageCache::Store(const std::string& url, const engine::Texture& texture) {
    std::string why;
    // Encoded again as PNG whatever format was downloaded, because ReadFile decodes nothing else.
    std::string png = engine::Png::Encode(texture, &why);
    if (png.empty() ||
        !engine::DataFolder(settings_.folder).AtomicReplace(settings_.fileName(url), png, &why))
        engine::Log::Warning(settings_.writeFailureLog + why);
}

void ImageCache::Finish(const std::string& url, engine::SpritePtr sprite) {
    working_ = false;
    // Take the answered requests out first: a callback may queue new ones or stop the cache.
    std::vector<Callback> answers;
    // Walks from the back, so the newest request is answered first: with A1, B, A2 queued,
    // finishing A calls A2, then A1, and leaves B. The erase returns the position after the
    // removed entry, and the next decrement steps to the one before it.
    for (auto it = taskList_.end(); it != taskList_.begin();) {
        --it;
        if (it->Url != url) continue;
        answers.push_back(std::move(it->callback));
        it = taskList_.erase(it);
    }
    for (Callback& callback : answers) {
        if (!callback) continue;
        // Caught per callback, so one that throws neither keeps the others from their answer nor
        // stalls the queue.
        try {
            callback(sprite);
        } catch (...) {
            engine::Log::Exception("ImageCache: an image callback failed: " +
                                   engine::ErrorText(std::current_exception()));
        }
    }
    // Does nothing if a callback's own Load has already started the next address.
    StartNext();
}

void ImageCache::Defer(std::function<void()> step) {
    // One slot is enough because only one address is in work at a time.
    deferred_ = std::move(step);
    deferredFrame_ = rt_.Time().frameCount;
    if (hook_ != 0) return;
    hook_ = rt_.AddFrameHook(engine::FramePhase::Poll, [this] {
        // Never in the frame the step was asked for: requests are answered in a later frame.
        if (rt_.Time().frameCount == deferredFrame_) return;
        // The step is moved out and the hook removed before it runs, as it may finish the request
        // and defer the next one. Cancelling afterwards would throw that new step away. A step
        // asked for in frame 100 runs at the first poll with another frame count, normally 101.
        std::function<void()> step = std::move(deferred_);
        CancelDeferred();
        if (step) step();
    });
}

void ImageCache::CancelDeferred() {
    if (hook_ != 0) rt_.RemoveFrameHook(hook_);
    hook_ = 0;
    deferred_ = nullptr;
}
