/*
 * SetAnim reuses the first inactive effect and otherwise adds a copy to the pool, then parents the
 * effect and hands it the position and picture paths. An effect becomes reusable simply by its
 * object going inactive; destroyed ones are skipped but keep their entry.
 */
#include "game/grid/SyntheticAnimMgr.h"

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"
#include "game/grid/Effect_BlendCat.h"

SyntheticAnimMgr::SyntheticAnimMgr(engine::SceneObject* parent) : parent(parent) {}

void SyntheticAnimMgr::SetAnim(engine::Vec3 position, const std::vector<std::string>& catPath) {
    Effect_BlendCat* effect = nullptr;
    for (auto& pooled : catAnim) {
        Effect_BlendCat* e = pooled.Get();
        if (e && !e->Owner().ActiveSelf()) {
            effect = e;
            break;
        }
    }
    if (!effect) {
        engine::SceneObject* copy = ResManager::Instance().LoadPrefab(kTemplatePath);
        if (!copy) return;
        effect = copy->Get<Effect_BlendCat>();
        if (!effect) {
            engine::Log::Error(std::string("SyntheticAnimMgr: template ") + kTemplatePath +
                               " has no Effect_BlendCat on its root");
            // The unusable copy is destroyed so that failed calls do not pile up objects in the
            // scene.
            copy->GetScene().Destroy(copy);
            return;
        }
        catAnim.emplace_back(effect);
    }
    effect->Owner().SetParent(parent.Get());
    effect->SetCatObj(position, catPath);
}

void SyntheticAnimMgr::CallBack(std::function<void()> act) {
    if (!act) return;
    if (!_thisAct) {
        _thisAct = std::move(act);
        return;
    }
    // Each call wraps the earlier chain, so actions a, b and c are combined to run in that order.
    _thisAct = [first = std::move(_thisAct), second = std::move(act)] {
        first();
        second();
    };
}
