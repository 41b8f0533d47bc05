#pragma once
// Loads stored object templates, sprites, audio clips and textures by resource path ("Common/TipsPanel",
// "music/BGM", "cat/cat_01": relative to the resource folder, no extension).
//
// Every load goes through the resources of the runtime that is current at the call
// (engine::Runtime::Current()); without a runtime every load gives null. Nothing is cached here: the
// engine keeps its manifests and template prototypes, and each LoadPrefab makes a new copy.
#include "framework/Manager.h"

#include "engine/audio/AudioClip.h"
#include "engine/io/Sprite.h"
#include "engine/io/Texture.h"

#include <memory>
#include <string_view>

namespace engine {
class SceneObject;
}

class ResManager : public Manager<ResManager> {
  public:
    // Largest width or height of a texture file that LoadTexture decodes.
    static constexpr int kMaxTextureDimension = 4096;

    // A new copy of the template at `path`, placed as a root of the scene; the caller owns it (places,
    // pools or destroys it). Null, with the error "资源为空:" + path, when nothing is stored at the path or
    // the template cannot be built; null without a log when the path holds another kind of resource.
    engine::SceneObject* LoadPrefab(std::string_view path);
    // The sprite or clip the manifest lists under `path`; null, silently, when it lists none.
    engine::SpritePtr LoadSprite(std::string_view path);
    engine::AudioClipPtr LoadAudio(std::string_view path);
    // The picture decoded from the PNG file "<path>.png" of the resource folder; null, silently, when there
    // is no such file; null with a warning when it cannot be decoded.
    std::shared_ptr<const engine::Texture> LoadTexture(std::string_view path);
};
