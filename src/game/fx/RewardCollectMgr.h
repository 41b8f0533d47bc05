#pragma once
// The reward fly-to-counter effect: ten icons of an award's kind burst out around the point where the
// award was earned and fly one after another to the award's counter on the main screen; when the last icon
// in flight lands, a "+amount" label pops up there and rises, and the balance counters are redrawn.
// Red-envelope awards also make the red-envelope counter pulse when the first icon lands.
//
// Icons (template "Effect/m_ori") and labels (template "Effect/m_amount") live under the root canvas
// and are pooled: after the first plays a play creates no objects unless more icons are in flight at once
// than ever before. Overlapping plays share the icons in flight and the label: the label shows once every
// icon of every overlapping play has landed, with the latest play's amount, and the balances are redrawn
// once.
//
// The main screen is the open screen of EnumUI 1; its five counters are read once, at the first play that
// finds them all (again only after that main screen was destroyed). While the root canvas, the main screen or
// one of the counters is missing a play logs why, shows nothing, still redraws the balances, and the next
// play looks again. A new root canvas (a new scene) starts the effect afresh.
#include "engine/anim/Tween.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"
#include "framework/Singleton.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace SDKWrapper {

class RewardConllectItem;

class RewardCollectMgr : public Singleton<RewardCollectMgr> {
  public:
    // Icons per play and the spacing of their starts.
    static constexpr int kIcons = 10;
    static constexpr float kIconSpacing = 0.02f;
    // Paths of the counters under the main screen.
    static constexpr std::string_view kRedPath = "top/ImageWithdraw/RedImage";
    static constexpr std::string_view kCoinPath = "top/ImageRecycle/Image (1)";
    static constexpr std::string_view kCatPath = "down/btnPurchase/ImageMask";
    static constexpr std::string_view kCashPath = "down/btnCash";
    static constexpr std::string_view kSavingPath = "right/ImageSaving";
    static constexpr std::string_view kIconTemplate = "Effect/m_ori";
    static constexpr std::string_view kLabelTemplate = "Effect/m_amount";

    // Plays the effect of award `type` from the world position `from` with the amount text `amount`
    // (shown as "+" and the amount with up to seven significant digits, or as given when it is not a
    // number). `sprite` is not used: each type has its own icon. Does nothing while
    // Parlor::Game::IsMotivate is off. Never throws.
    void Play(int type, engine::Vec3 from, engine::SpritePtr sprite, std::string amount);

    // Reads the counters' world positions from the main screen unless they were read already; false
    // when the main screen or a counter is missing (logged).
    bool GetTargetPos();
    // A hidden icon from the pool, or a new one under the canvas; null when the template cannot be made.
    RewardConllectItem* SpawnItem();
    // One icon has landed: back to the pool; the last one in flight shows the label and redraws the
    // balances; a due pulse of the red-envelope counter plays.
    void MoveComplete(RewardConllectItem& item);

    // The amount as the label shows it, without the "+".
    static std::string AmountText(const std::string& amount);

    // State, for tests and the benchmark.
    std::size_t PoolSize() const { return pool.size(); }
    std::size_t InFlight() const { return use.size(); }
    std::size_t LabelCount() const { return m_amountObjList.size(); }
    engine::SceneObject* Label() const { return m_amountObj.Get(); }

    // The root canvas's transform: the parent of icons and labels.
    static inline engine::Ref<engine::SceneObject> transform;

  private:
    // Finds the root canvas; a different one from before drops every pooled object and target.
    bool FindCanvas();
    void Forget();
    engine::SceneObject* TakeLabel();
    static void RedrawBalances();

    std::deque<engine::Ref<RewardConllectItem>> pool;
    std::vector<engine::Ref<RewardConllectItem>> use;
    std::vector<engine::Ref<engine::SceneObject>> m_amountObjList;
    engine::Ref<engine::SceneObject> m_amountObj;

    engine::Vec3 redPos, m_coinPos, m_catPos, m_cashPos, m_savingPos;
    bool targetsRead_ = false;
    engine::Ref<engine::SceneObject> m_RedTra;
    bool RedShake = false;
    engine::TweenHandle redPulse_;
};

} // namespace SDKWrapper
