/*
 * Runs the shared life of a placed view: loading, per-frame updates, child widgets, bus
 * registrations and release. CreateWidget gets a widget from UIManager, lists it and runs its load
 * hooks; Release later walks that list, runs OnRelease and hands the object back to the pool or
 * destroys it. An override of OnRelease that skips the base leaves isUpdate on and the bus
 * registrations in place.
 */
#include "framework/ui/BaseViewUI.h"

#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIWidget.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <utility>

BaseViewUI::BaseViewUI() = default;

// The copied widgetList still refers to the original's children until RemapReferences maps it to
// the clone's own.
BaseViewUI::BaseViewUI(const BaseViewUI& other)
    : engine::Component(other), isUpdate(other.isUpdate), Pid(other.Pid), ABPath(other.ABPath),
      NeedUpdate(other.NeedUpdate), widgetList(other.widgetList) {}

BaseViewUI::~BaseViewUI() = default;

void BaseViewUI::OnLoad() {
    isUpdate = true;
    btnEvents = std::make_unique<std::map<int, UIEvent::EventDelegate>>();
}

void BaseViewUI::OnLoadData(const ObjectArgs&) {}

void BaseViewUI::OnRelease() {
    isUpdate = false;
    ClearNotification();
}

void BaseViewUI::OnUpdate(float) {}

void BaseViewUI::Update(float dt) {
    if (NeedUpdate && isUpdate) OnUpdate(dt);
}

void BaseViewUI::Release(bool isdestroy) {
    // Children first; the list is taken so that a widget's own hooks cannot disturb the walk.
    std::vector<engine::Ref<UIWidget>> widgets = std::move(widgetList);
    widgetList.clear();
    for (const engine::Ref<UIWidget>& w : widgets)
        if (UIWidget* widget = w.Get()) widget->Release(isdestroy);

    // Runs before parking or destruction, while the view still has its object; the hook may itself
    // destroy the view, hence the check that follows.
    OnRelease();

    if (IsDestroyed() || !OwnerPtr()) return;
    if (isdestroy)
        GetScene().Destroy(&Owner());
    else
        UIManager::Instance().ReleaseInpool(ABPath, &Owner());
}

void BaseViewUI::AddClick(engine::SceneObject* btn, UIEvent::EventDelegate func, std::any param,
                          std::string audio) {
    // GetButton returns null for a null btn, and the handler is then dropped.
    UIEvent* button = UIEvent::GetButton(btn, std::move(param), std::move(audio));
    if (button) button->OnClick = std::move(func);
}

void BaseViewUI::AddNotification(int eventid, const DelMessageHandle& handle) {
    if (!handle) return; // the bus ignores a null handle; recording one would block the id
    if (!notifyDics) notifyDics = std::make_unique<std::map<int, DelMessageHandle>>();
    // The first handle wins: adding A and then B for id 5 leaves only A on the bus, so the record
    // matches what ClearNotification must remove.
    if (notifyDics->contains(eventid)) return;
    notifyDics->emplace(eventid, handle);
    MessageDispacher::Instance().AddNotification(eventid, handle);
}

void BaseViewUI::ClearNotification() {
    if (!notifyDics) return;
    // Taken first: removing from the bus must not find the record half cleared.
    std::unique_ptr<std::map<int, DelMessageHandle>> registered = std::move(notifyDics);
    for (const auto& [id, handle] : *registered) MessageDispacher::Instance().RemoveNotification(id, handle);
}

UIWidget* BaseViewUI::CreateWidget(int ew, engine::SceneObject* parent, const ObjectArgs& args) {
    UIWidget* widget = UIManager::Instance().CreateWidget(ew);
    if (!widget) return nullptr;
    widget->Owner().SetParent(parent, false);
    // Listed before its hooks run, so a Release of this view from inside them reaches the widget
    // too.
    initWiget(widget);
    widget->OnLoad();
    widget->OnLoadData(args);
    return widget;
}

void BaseViewUI::ReleaseWidget(engine::SceneObject* go, bool isDestroy) {
    if (!go) return;
    UIWidget* widget = go->Get<UIWidget>();
    if (!widget) return;
    // Unlisted first; otherwise a parked widget would be released a second time with this view.
    std::erase_if(widgetList, [&](const engine::Ref<UIWidget>& w) { return w.Get() == widget; });
    widget->Release(isDestroy);
}

void BaseViewUI::initWiget(UIWidget* widget) {
    if (!widget) return;
    engine::SceneObject& go = widget->Owner();
    go.SetAsLastSibling();
    engine::RectTransform& t = go.Transform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalEulerAngles({0, 0, 0});
    t.SetLocalScale({1, 1, 1});
    bool listed = std::any_of(widgetList.begin(), widgetList.end(),
                              [&](const engine::Ref<UIWidget>& w) { return w.Get() == widget; });
    if (!listed) widgetList.emplace_back(widget);
}

void BaseViewUI::RemapReferences(const engine::CloneMap& map) { map.Remap(widgetList); }
