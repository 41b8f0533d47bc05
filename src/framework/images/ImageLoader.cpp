/*
 * Wraps one ImageCache in a scene component. Loading and the queries all go through Cache(), which
 * builds the cache on first use and returns the same one afterwards. Wake publishes the component
 * as the shared instance and builds the cache early, and OnDestroy stops it.
 */
#include "framework/images/ImageLoader.h"

#include "framework/data/StringUtil.h"

#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"

// cache_ stays null here, so the copy builds a cache of its own on the first call to Cache().
ImageLoader::ImageLoader(const ImageLoader& other)
    : engine::Component(other), ImageCachePath(other.ImageCachePath) {}

ImageLoader::~ImageLoader() = default;

void ImageLoader::Wake() {
    instance.Reset(this);
    Cache();
}

void ImageLoader::OnDestroy() {
    // Tests cache_ directly, because Cache() would build a cache just to stop it.
    if (cache_) cache_->Stop();
}

ImageCache& ImageLoader::Cache() {
    if (!cache_) {
        engine::Runtime& rt = GetRuntime();
        ImageCachePath = rt.Data().Path().string() + "/CacheImage";
        ImageCache::Settings settings;
        settings.folder = ImageCachePath;
        settings.fileName = [](const std::string& url) { return KDL::StringUtil::MD5(url) + ".png"; };
        settings.writeFailureLog = "lomaverdin 缓存到本地:";
        cache_ = std::make_unique<ImageCache>(rt, std::move(settings));
    }
    return *cache_;
}

void ImageLoader::LoadImage(const std::string& url, ImageCache::Callback callback) {
    Cache().Load(url, std::move(callback));
}

bool ImageLoader::hasCache(const std::string& url) { return Cache().HasFile(url); }

const std::deque<ImageLoader::Task>& ImageLoader::taskList() { return Cache().taskList(); }

const std::unordered_map<std::string, engine::SpritePtr>& ImageLoader::imageCache() {
    return Cache().imageCache();
}

bool ImageLoader::working() { return Cache().working(); }
