/*
 * Fills and shows a one-object effect, then hides it when its clip reports the end. The clip's
 * events arrive by name in OnAnimationEvent, which routes them to the two animation methods. The
 * completion is stored separately from the pictures, so it must be in place before the end event
 * of the run it belongs to. The flag shown_ links SetCatObj and Start: without it, a late first
 * start would hide an effect that had just been shown.
 */
#include "game/grid/Effect_BlendCat.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Guarded.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "game/Game.h"

#include <exception>

void Effect_BlendCat::SetCatObj(engine::Vec3 position, const std::vector<std::string>& catPath) {
    // Set before the activation, so that Start finds the flag whenever it runs and leaves the
    // object visible.
    shown_ = true;
    Owner().SetActive(true);
    Owner().Transform().SetPosition({position.x, position.y + kRaise, position.z});
    // The shorter list sets the limit: with three images and two names, the third image keeps the
    // sprite it had.
    for (std::size_t i = 0; i < catPath.size() && i < CatImage.size(); ++i)
        if (engine::Image* image = CatImage[i].Get())
            image->sprite = ResManager::Instance().LoadSprite("cat/" + catPath[i]);
    if (Parlor::Game* game = Parlor::Game::instance())
        if (SoundMgr* sound = game->soundMgr())
            sound->PlayEffectSound(ResManager::Instance().LoadAudio(kSoundPath));
}

void Effect_BlendCat::CallBack(std::function<void()> act) { _thisAct = std::move(act); }

void Effect_BlendCat::StartAnimation() { Owner().SetActive(true); }

void Effect_BlendCat::EndAnimation() {
    if (_thisAct) {
        // A copy: the completion may replace the callback (a new merge started from inside it).
        std::function<void()> act = _thisAct;
        // An exception must not skip the hiding below, or the effect would stay on screen.
        try {
            act();
        } catch (...) {
            engine::Log::Exception("Effect_BlendCat on '" + Owner().Path() + "': merge completion failed: " +
                                   engine::ErrorText(std::current_exception()));
        }
    }
    // The completion may have destroyed this component or its object, so both are checked before
    // the object is touched again.
    if (!IsDestroyed() && !Owner().IsDestroyed()) Owner().SetActive(false);
}

bool Effect_BlendCat::OnAnimationEvent(std::string_view function) {
    if (function == "StartAnimation") {
        StartAnimation();
        return true;
    }
    if (function == "EndAnimation") {
        EndAnimation();
        return true;
    }
    return false;
}

void Effect_BlendCat::Start() {
    _thisAni = Owner().Get<engine::Animation>();
    if (!shown_) Owner().SetActive(false);
}

void Effect_BlendCat::RemapReferences(const engine::CloneMap& map) {
    map.Remap(CatImage);
    map.Remap(_thisAni);
}

void RegisterEffectComponents() {
    engine::ComponentRegistry::Global().Register<Effect_BlendCat>(
        "Effect_BlendCat", [](Effect_BlendCat& c, const engine::PropertyReader& p) {
            if (!p.Has("CatImage")) return;
            c.CatImage.clear();
            for (engine::Image* image : p.ComponentList<engine::Image>("CatImage"))
                c.CatImage.emplace_back(image);
        });
}
