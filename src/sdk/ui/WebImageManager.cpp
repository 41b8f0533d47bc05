/*
 * Puts a component's face on an ImageCache. Loading and queries go through Cache(), which builds
 * the cache on its first call and returns the same one afterwards. Wake publishes the instance and
 * builds the cache early; OnDestroy stops it.
 */
#include "sdk/ui/WebImageManager.h"

#include "sdk/net/crypto/StringCategory.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/platform/Log.h"

namespace QM {

WebImageManager::WebImageManager(const WebImageManager& other)
    : engine::Component(other), ImageCachePath(other.ImageCachePath), spriteRect(other.spriteRect),
      pivot(other.pivot) {}

WebImageManager::~WebImageManager() = default;

void WebImageManager::Wake() {
    instance.Reset(this);
    // Called for its side effect: it fills ImageCachePath, which the log line then reads.
    Cache();
    engine::Log::Info("haha:" + ImageCachePath);
}

void WebImageManager::OnDestroy() {
    // Tests the pointer directly, since Cache() would build a cache only to stop it.
    if (cache_) cache_->Stop();
}

ImageCache& WebImageManager::Cache() {
    if (!cache_) {
        engine::Runtime& rt = GetRuntime();
        // Overwrites a path copied from a template, so the folder follows this runtime's data
        // folder.
        ImageCachePath = rt.Data().Path().string() + "/ImageCache";
        ImageCache::Settings settings;
        settings.folder = ImageCachePath;
        // The hash gives a fixed-length name free of the slashes an address contains, and the same
        // address gives the same name again.
        settings.fileName = [](const std::string& url) { return StringCategory::MD5(url) + ".png"; };
        settings.writeFailureLog = "WebImageManager: the picture was not cached: ";
        cache_ = std::make_unique<ImageCache>(rt, std::move(settings));
    }
    return *cache_;
}

void WebImageManager::LoadImage(const std::string& url, ImageCache::Callback completeAction) {
    Cache().Load(url, std::move(completeAction));
}

bool WebImageManager::hasCache(const std::string& url) { return Cache().HasFile(url); }

const std::deque<WebImageManager::Task>& WebImageManager::taskList() { return Cache().taskList(); }

const std::unordered_map<std::string, engine::SpritePtr>& WebImageManager::imageCache() {
    return Cache().imageCache();
}

bool WebImageManager::working() { return Cache().working(); }

} // namespace QM
