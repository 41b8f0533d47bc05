/*
 * Keeps at most one halo object per target name and finds, shows, hides or destroys it by that
 * name. SetFocus makes the halo on demand; every lookup by Find also drops an entry whose object
 * has died, so callers see either a live halo or none.
 */
#include "screens/fx/FocusMgr.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"

void FocusMgr::SetFocus(engine::SceneObject* parn, engine::Vec3 ve3, int ty, const HaloAction& act) {
    if (!parn || parn->IsDestroyed()) {
        engine::Log::Warning("FocusMgr: no target for a halo");
        return;
    }
    // The key is the name, not the object: two targets with the same name share the halo made for
    // the first.
    const std::string key = parn->Name();
    // A live halo is reused as it is; another `ty` or `ve3` changes nothing until it is gone.
    if (!Find(key)) {
        engine::SceneObject* made = ResManager::Instance().LoadPrefab(GetPath(ty));
        if (!made) return;
        made->SetParent(parn, false);
        // Set after parenting, because the world position depends on the parent.
        made->Transform().SetPosition(ve3);
        made->Transform().SetLocalScale({1, 1, 1});
        halo[key] = engine::Ref<engine::SceneObject>(made);
    }
    SetHaloAct(key, true);
    if (act) {
        if (engine::SceneObject* h = Find(key)) act(h);
    }
}

void FocusMgr::SetHaloAct(const std::string& name, bool b, const HaloAction& act) {
    engine::SceneObject* h = Find(name);
    if (!h) return;
    if (act) {
        act(h);
        // The action may have destroyed it.
        h = Find(name);
        if (!h) return;
    }
    h->SetActive(b);
}

void FocusMgr::DeleHalo(const std::string& name) {
    auto it = halo.find(name);
    if (it == halo.end()) return;
    // Copied out first, since erasing the entry invalidates `it`.
    engine::Ref<engine::SceneObject> h = it->second;
    halo.erase(it);
    if (h) h->GetScene().Destroy(h.Get());
}

std::string FocusMgr::GetPath(int hintTY) {
    switch (hintTY) {
    case 0:
        return "Effect/Fx_RotateLight2";
    case 1:
        return "Effect/drawImage";
    default:
        return "Effect/";
    }
}

engine::SceneObject* FocusMgr::Find(const std::string& name) {
    auto it = halo.find(name);
    if (it == halo.end()) return nullptr;
    if (!it->second) {
        halo.erase(it);
        return nullptr;
    }
    return it->second.Get();
}

void FocusMgr::Register(engine::ComponentRegistry& registry) {
    registry.Register<FocusMgr>("FocusMgr", [](FocusMgr&, const engine::PropertyReader&) {});
}
