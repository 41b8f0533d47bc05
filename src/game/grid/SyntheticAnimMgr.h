#pragma once
// A small pool of merge effects placed under one parent. SetAnim shows an idle pooled effect (one whose
// object is inactive), or a new copy of the template "Effect/Effect_BlendCat" when every pooled one is
// busy. CallBack only collects actions; the pool never runs them.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

#include <functional>
#include <string>
#include <vector>

class Effect_BlendCat;

class SyntheticAnimMgr {
  public:
    static constexpr const char* kTemplatePath = "Effect/Effect_BlendCat";

    explicit SyntheticAnimMgr(engine::SceneObject* parent);

    // Shows one effect of the pool (see Effect_BlendCat::SetCatObj). Does nothing when a new copy is
    // needed and the template cannot be made (logged).
    void SetAnim(engine::Vec3 position, const std::vector<std::string>& catPath);
    // Combines `act` into the collected action.
    void CallBack(std::function<void()> act);

    // The pooled effects, in creation order.
    std::vector<engine::Ref<Effect_BlendCat>> catAnim;
    engine::Ref<engine::SceneObject> parent;

  private:
    std::function<void()> _thisAct;
};
