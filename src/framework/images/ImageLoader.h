#pragma once
// A scene component that loads pictures from addresses into sprites, with a memory cache and PNG files in
// "<data folder>/CacheImage" named by the MD5 of their address (see ImageCache for the rules). Nothing in
// the game uses it at present.
#include "framework/images/ImageCache.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

class ImageLoader : public engine::Component {
    ENGINE_COMPONENT(ImageLoader)

  public:
    using Task = ImageCache::Task;

    // Set when the component wakes.
    static inline engine::Ref<ImageLoader> instance;
    static ImageLoader* Instance() { return instance.Get(); }

    // The app's data folder followed by "/CacheImage"; set when it wakes.
    std::string ImageCachePath;

    ImageLoader() = default;
    // A copy gets the settings, not the cache: its queue and memory start empty.
    ImageLoader(const ImageLoader& other);
    ~ImageLoader() override;

    // Null at once for an empty url, the sprite at once when it is in memory, otherwise in a later frame
    // from the queue (null on any failure).
    void LoadImage(const std::string& url, ImageCache::Callback callback);
    // Whether the cache file of `url` exists.
    bool hasCache(const std::string& url);

    const std::deque<Task>& taskList();
    const std::unordered_map<std::string, engine::SpritePtr>& imageCache();
    bool working();

  protected:
    void Wake() override;
    void OnDestroy() override;

  private:
    ImageCache& Cache();

    std::unique_ptr<ImageCache> cache_;
};
