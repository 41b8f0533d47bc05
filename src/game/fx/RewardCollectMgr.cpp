/*
 * Launches a staggered group of pooled icons from an award's origin to a counter, then pops up an
 * amount label and redraws the balances. Play needs the root canvas first, then the counter
 * positions; without either it only redraws the balances. An icon goes from `pool` to `use` at
 * launch, and its landing callback, MoveComplete, brings it back. An empty `use` marks the end of
 * the effect, across overlapping plays too. Scene objects are held through engine::Ref, so a
 * reference can turn null between plays and is tested or pruned before use.
 */
#include "game/fx/RewardCollectMgr.h"

#include "engine/anim/Tween.h"
#include "engine/core/Guarded.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "framework/ResManager.h"
#include "framework/data/StaticCategory.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/fx/RewardConllectItem.h"
#include "game/rules/DataService.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace SDKWrapper {

namespace {

constexpr float kPulseScale = 1.15f;
constexpr float kPulseSeconds = 0.2f;
// Each loop restarts from the starting scale, so three loops of 0.2 s take 0.6 s and end on 1.15;
// the completion callback in MoveComplete puts the scale back to 1.
constexpr int kPulses = 3;
constexpr float kLabelGrowSeconds = 0.2f;
constexpr float kLabelRise = 0.2f;
constexpr float kLabelRiseSeconds = 1.0f;

constexpr std::string_view kRedPacketIcon = "Texture/bubbleTexture/Icon_BobbleRedPacket";
constexpr std::string_view kCoinIcon = "icon_ziyuan_1";
constexpr std::string_view kCashIcon = "icon_ziyuan_3";
constexpr std::string_view kCatIcon = "GameTurnTable/pic_1";

template <class T> void Prune(T& refs) {
    refs.erase(std::remove_if(refs.begin(), refs.end(), [](const auto& r) { return !r; }), refs.end());
}

// Adds an absent path to `missing` instead of failing at once, so that a single warning can name
// every lost counter, separated by commas.
engine::SceneObject* FindPath(engine::SceneObject& screen, std::string_view path, std::string& missing) {
    engine::SceneObject* o = screen.Find(path);
    if (!o) missing += (missing.empty() ? "" : ", ") + std::string(path);
    return o;
}

} // namespace

// Rounds for display only: "1234.56789" becomes "1234.568". A text that makes the parser throw is
// shown unchanged.
std::string RewardCollectMgr::AmountText(const std::string& amount) {
    try {
        return Fernwood::SDK::StaticCategory::FormatGeneral(Fernwood::SDK::StaticCategory::SafeParse(amount),
                                                            7);
    } catch (const std::exception&) {
        return amount;
    }
}

void RewardCollectMgr::Play(int type, engine::Vec3 from, engine::SpritePtr, std::string amount) {
    if (!Parlor::Game::IsMotivate()) return;
    try {
        engine::Log::Info("RewardCollectMgr Play " + std::to_string(type) + " " + amount);
        // Has to come before GetTargetPos: a new canvas makes Forget clear the counter positions,
        // which must then be read again.
        if (!FindCanvas()) {
            engine::Log::Warning("RewardCollectMgr: no root canvas, the award does not fly");
            RedrawBalances();
            return;
        }
        if (!GetTargetPos()) {
            RedrawBalances();
            return;
        }
        const std::string text = AmountText(amount);

        // Hiding the label of an earlier play also makes it available to TakeLabel, which looks
        // for an inactive one.
        if (engine::SceneObject* current = m_amountObj.Get()) current->SetActive(false);
        engine::SceneObject* label = TakeLabel();
        m_amountObj = label;
        if (label) {
            // A label taken back may still be rising from an earlier play.
            engine::tween::Kill(label);
            label->Transform().SetLocalPosition({0, 0, 0});
            // Stays hidden until MoveComplete shows it at the last landing; only the text is
            // prepared here.
            label->SetActive(false);
            if (engine::Text* t = label->GetInChildren<engine::Text>(true)) t->SetText("+" + text);
        }

        std::string_view icon;
        engine::Vec3 target;
        // Only type 0 asks for the pulse. Type 4 shows the same icon but flies to `m_savingPos`,
        // and a type not listed is treated as a cat.
        switch (type) {
        case 0:
            icon = kRedPacketIcon;
            target = redPos;
            RedShake = true;
            break;
        case 3:
            icon = kCoinIcon;
            target = m_coinPos;
            break;
        case 4:
            icon = kRedPacketIcon;
            target = m_savingPos;
            break;
        case 5:
            icon = kCoinIcon;
            target = m_savingPos;
            break;
        case 8:
            icon = kCashIcon;
            target = m_cashPos;
            break;
        default:
            icon = kCatIcon;
            target = m_catPos;
            break;
        }
        const engine::SpritePtr sprite = ResManager::Instance().LoadSprite(icon);

        // An icon destroyed in flight never lands. Its entry must go, or the empty test after the
        // loop would take it for one still flying.
        Prune(use);
        for (int i = 0; i < kIcons; ++i) {
            RewardConllectItem* item = SpawnItem();
            // Icons launched before a failure still fly, and the last of them finishes the effect.
            if (!item) break;
            use.emplace_back(item);
            item->Owner().SetActive(true);
            // The delay grows with the index: icon 0 starts at once and icon 9 after 0.18 s, so
            // with a flight of 0.9 s the last one lands about 1.08 s after the call.
            item->PlayRandom(
                sprite, from, target, kIconSpacing * static_cast<float>(i),
                [](RewardConllectItem& landed) { RewardCollectMgr::instance().MoveComplete(landed); });
            if (label) label->Transform().SetPosition(target);
        }
        // Nothing in flight (the icon template failed): no landing will redraw the balances.
        if (use.empty()) RedrawBalances();
    } catch (...) {
        engine::Log::Exception("RewardCollectMgr: play failed: " +
                               engine::ErrorText(std::current_exception()));
    }
}

// Keeps the known canvas while it lives. Otherwise it takes the UI manager's root, or failing that
// searches the current scene, and calls Forget before storing the new one, because the pooled
// objects were children of the old canvas.
bool RewardCollectMgr::FindCanvas() {
    if (transform) return true;
    engine::SceneObject* canvas = nullptr;
    if (UICanvas* root = UIManager::Instance().UiRoot.Get())
        canvas = &root->Owner();
    else if (engine::Runtime* rt = engine::Runtime::Current())
        if (UICanvas* found = rt->GetScene().FindComponent<UICanvas>(true)) canvas = &found->Owner();
    if (!canvas) return false;
    Forget();
    transform = canvas;
    return true;
}

// Drops the references without destroying the objects behind them. `transform` is left to the
// caller, which overwrites it next.
void RewardCollectMgr::Forget() {
    pool.clear();
    use.clear();
    m_amountObjList.clear();
    m_amountObj = nullptr;
    redPos = m_coinPos = m_catPos = m_cashPos = m_savingPos = {};
    targetsRead_ = false;
    m_RedTra = nullptr;
    RedShake = false;
    redPulse_.Reset();
}

bool RewardCollectMgr::GetTargetPos() {
    // Read once; only a main screen that was destroyed (its red-envelope counter with it) is read again.
    if (targetsRead_ && m_RedTra) return true;
    // Cleared before the search, so that a failure below makes the next play look again.
    targetsRead_ = false;
    UIPanel* panel = nullptr;
    auto& open = UIManager::Instance().dicOpenPanels;
    if (auto it = open.find(static_cast<int>(EnumUI::MainPanel)); it != open.end()) panel = it->second.Get();
    if (!panel) {
        engine::Log::Warning("RewardCollectMgr: the main screen is not open, the award does not fly");
        return false;
    }
    engine::SceneObject& screen = panel->Owner();
    std::string missing;
    engine::SceneObject* red = FindPath(screen, kRedPath, missing);
    engine::SceneObject* coin = FindPath(screen, kCoinPath, missing);
    engine::SceneObject* cat = FindPath(screen, kCatPath, missing);
    engine::SceneObject* cash = FindPath(screen, kCashPath, missing);
    engine::SceneObject* saving = FindPath(screen, kSavingPath, missing);
    // All five or none: a single absent counter leaves the stored positions untouched, and past
    // this point the five pointers are known not to be null.
    if (!missing.empty()) {
        engine::Log::Warning("RewardCollectMgr: the main screen lacks " + missing +
                             ", the award does not fly");
        return false;
    }
    redPos = red->Transform().Position();
    m_coinPos = coin->Transform().Position();
    m_catPos = cat->Transform().Position();
    m_cashPos = cash->Transform().Position();
    m_savingPos = saving->Transform().Position();
    m_RedTra = red;
    targetsRead_ = true;
    return true;
}

// Returns a label that is not showing, or makes one under the canvas; null when the template
// fails. Pruning first is what allows `ref->ActiveSelf()` without a null test. A label still
// waiting for its last landing is inactive too, so an overlapping play can take it and replace its
// text.
engine::SceneObject* RewardCollectMgr::TakeLabel() {
    Prune(m_amountObjList);
    for (const auto& ref : m_amountObjList)
        if (!ref->ActiveSelf()) return ref.Get();
    engine::SceneObject* label = ResManager::Instance().LoadPrefab(kLabelTemplate);
    if (!label) return nullptr;
    label->SetParent(transform.Get(), false);
    m_amountObjList.emplace_back(label);
    return label;
}

// Takes from the front while MoveComplete adds at the back, so icons are reused in the order they
// landed. Entries whose icon has been destroyed are discarded on the way.
RewardConllectItem* RewardCollectMgr::SpawnItem() {
    while (!pool.empty()) {
        engine::Ref<RewardConllectItem> ref = pool.front();
        pool.pop_front();
        if (RewardConllectItem* item = ref.Get()) return item;
    }
    engine::SceneObject* obj = ResManager::Instance().LoadPrefab(kIconTemplate);
    if (!obj) return nullptr;
    RewardConllectItem* item = obj->Get<RewardConllectItem>();
    if (!item) {
        engine::Log::Error("RewardCollectMgr: " + std::string(kIconTemplate) + " has no RewardConllectItem");
        obj->GetScene().Destroy(obj);
        return nullptr;
    }
    obj->Transform().SetLocalPosition({0, 0, 0});
    obj->SetParent(transform.Get(), false);
    return item;
}

// The icon leaves `use` before the empty test, so in a lone play of ten the first landing sees 9
// left, the ninth sees 1 and the tenth sees none.
void RewardCollectMgr::MoveComplete(RewardConllectItem& item) {
    item.Owner().SetActive(false);
    // Dead entries go as well; one icon destroyed in flight would otherwise keep `use` from ever
    // emptying, and the label would not appear.
    std::erase_if(use, [&](const engine::Ref<RewardConllectItem>& r) { return !r || r.Get() == &item; });
    pool.emplace_back(&item);

    if (use.empty()) {
        if (engine::SceneObject* label = m_amountObj.Get()) {
            engine::tween::Kill(label);
            label->SetActive(true);
            // Grows from nothing to full size in the first 0.2 s of the 1 s rise. When the rise
            // ends the label is hidden, which frees it for TakeLabel.
            label->Transform().SetLocalScale({0, 0, 0});
            engine::tween::Scale(label, 1.0f, kLabelGrowSeconds);
            const engine::Vec3 at = item.Owner().Transform().Position();
            label->Transform().SetPosition(at);
            engine::Ref<engine::SceneObject> ref(label);
            engine::tween::MoveY(label, at.y + kLabelRise, kLabelRiseSeconds)->OnComplete([ref] {
                if (engine::SceneObject* o = ref.Get()) o->SetActive(false);
            });
        }
        RedrawBalances();
    }

    if (RedShake) {
        // Cleared at the first landing, so the icons that follow do not restart the pulse.
        RedShake = false;
        if (engine::SceneObject* red = m_RedTra.Get()) {
            // A pulse still running from an earlier landing gives way to the new one.
            redPulse_.Kill();
            // A killed pulse may leave the counter anywhere between 1 and 1.15, and the new loops
            // would start from there.
            red->Transform().SetLocalScale({1, 1, 1});
            engine::Ref<engine::SceneObject> ref(red);
            redPulse_ = engine::tween::Scale(red, kPulseScale, kPulseSeconds)
                            ->SetLoops(kPulses, engine::LoopType::Restart)
                            ->OnComplete([ref] {
                                if (engine::SceneObject* o = ref.Get())
                                    o->Transform().SetLocalScale({1, 1, 1});
                            });
        }
    }
}

// The game or its data service may be absent, and then nothing is redrawn.
void RewardCollectMgr::RedrawBalances() {
    if (Parlor::Game* game = Parlor::Game::instance())
        if (Parlor::DataService* data = game->dataService()) data->UpdataBalance();
}

} // namespace SDKWrapper
