/*
 * Resolves resource paths against the current runtime and hands back scene objects, sprites, clips
 * and textures. LoadPrefab and LoadTexture normalize the path and look at the disk themselves,
 * because they treat a missing file differently from one that fails to load. LoadSprite and
 * LoadAudio pass the path on unchanged with miss logging turned off.
 */
#include "framework/ResManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Png.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

engine::Resources* CurrentResources() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? &rt->GetResources() : nullptr;
}

bool IsFile(const std::filesystem::path& file) {
    // With an error code the query does not throw on a file system error; it counts as "no file".
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// The template named by a normalized path (templates may be named with or without ".json").
std::string TemplateKey(const std::string& path) {
    // "Common/TipsPanel.json" becomes "Common/TipsPanel", and a bare ".json" becomes empty, which
    // LoadPrefab rejects before building a file name.
    return path.ends_with(".json") ? path.substr(0, path.size() - 5) : path;
}

// True when something other than a template is stored at `key` (checked without logging misses).
bool HoldsOtherResource(engine::Resources& res, const std::string& key) {
    // The last two tests find files on disk without relying on the lookups before them, such as
    // "cat/cat_01.png" for the key "cat/cat_01".
    return res.LoadSprite(key, false) || res.LoadAudio(key, false) || res.LoadSkeleton(key, false) ||
           IsFile(res.Root() / (key + ".png")) || IsFile(res.Root() / key);
}

} // namespace

engine::SceneObject* ResManager::LoadPrefab(std::string_view path) {
    engine::Resources* res = CurrentResources();
    auto norm = engine::Resources::NormalizePath(path);
    if (res && norm) {
        std::string key = TemplateKey(*norm);
        // Once the template file exists, the other-resource test is skipped: a failed Instantiate
        // falls through to the error at the end.
        if (!key.empty() && IsFile(res->Root() / "templates" / (key + ".json"))) {
            // A template that fails to build has been reported by the loader; it still yields nothing.
            if (engine::SceneObject* copy = res->Instantiate(key)) return copy;
        } else if (HoldsOtherResource(*res, *norm)) {
            return nullptr;
        }
    }
    engine::Log::Error("资源为空:" + std::string(path));
    return nullptr;
}

engine::SpritePtr ResManager::LoadSprite(std::string_view path) {
    engine::Resources* res = CurrentResources();
    return res ? res->LoadSprite(path, false) : nullptr;
}

engine::AudioClipPtr ResManager::LoadAudio(std::string_view path) {
    engine::Resources* res = CurrentResources();
    return res ? res->LoadAudio(path, false) : nullptr;
}

std::shared_ptr<const engine::Texture> ResManager::LoadTexture(std::string_view path) {
    engine::Resources* res = CurrentResources();
    auto key = engine::Resources::NormalizePath(path);
    if (!res || !key) return nullptr;
    std::string file = *key + ".png";
    // A missing file ends here without a log; the warning below is kept for data that was read but
    // did not decode.
    if (!IsFile(res->Root() / file)) return nullptr;
    auto bytes = res->ReadText(file);
    if (!bytes) return nullptr;
    std::string why;
    auto texture = engine::Png::Decode(*bytes, kMaxTextureDimension, &why);
    if (!texture) {
        engine::Log::Warning("ResManager: " + file + " is not a readable PNG: " + why);
        return nullptr;
    }
    // Each successful call decodes afresh, so loading one path twice gives two separate textures.
    return std::make_shared<const engine::Texture>(std::move(*texture));
}
