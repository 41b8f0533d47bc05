#pragma once
// The SDK's web image loader, carried by the SDK entry's object: turns picture addresses from the servers
// (avatars, prize and fragment icons) into sprites. Pictures are kept in memory and as PNG files in
// "<data folder>/ImageCache", named by the MD5 of their address (see ImageCache for the rules).
#include "framework/images/ImageCache.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace QM {

class WebImageManager : public engine::Component {
    ENGINE_COMPONENT(WebImageManager)

  public:
    using Task = ImageCache::Task;

    // The live manager, set when it wakes.
    static inline engine::Ref<WebImageManager> instance;

    // The app's data folder followed by "/ImageCache"; set when it wakes.
    std::string ImageCachePath;
    // Kept for templates; no operation reads them.
    engine::Rect spriteRect{0, 0, 50, 50};
    engine::Vec2 pivot{0.5f, 0.5f};

    WebImageManager() = default;
    // A copy gets the settings, not the cache: its queue and memory start empty.
    WebImageManager(const WebImageManager& other);
    ~WebImageManager() override;

    // Hands the sprite of `url` to `completeAction`: null at once for an empty url, the sprite at once
    // when it is in memory, otherwise in a later frame from the queue (null on any failure).
    void LoadImage(const std::string& url, ImageCache::Callback completeAction);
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

} // namespace QM
