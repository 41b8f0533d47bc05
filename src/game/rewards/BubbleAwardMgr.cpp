/*
 * Places reward bubbles in the child slots of Grid and answers taps on them with server claims,
 * dialogs or a store offer. Start prepares the slots and the first interval and then enters
 * BubblePacket, which from level 5 on sets the video limit and restarts the drop timer. Each drop
 * takes a slot out of GridID and raises dailyEnvelope; GetBubble gives the slot back, lowers the
 * count and enters BubblePacket again. The ticket bubble stands outside this cycle: it is neither
 * counted nor is its slot returned.
 */
#include "game/rewards/BubbleAwardMgr.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "framework/ResManager.h"
#include "framework/data/StaticCategory.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/Timer.h"
#include "game/ads/AdMgr.h"
#include "game/data/Entity.h"
#include "game/data/NumberText.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/money/GameClient.h"
#include "game/rewards/BubbleAwardObj.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "sdk/SDKMananger.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Parlor {

namespace {

constexpr const char* kLanternCat = "GameLanternCat";
constexpr const char* kFreeGame = "GameBubble__free";
constexpr const char* kVideoGame = "GameBubble";

PlayerData* Player() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    return data ? data->playerData().get() : nullptr;
}

// Without a game or player data the level counts as 0, which is below every level limit used here,
// so nothing is dropped.
int HighestLevel() {
    PlayerData* player = Player();
    return player ? player->leve : 0;
}

void Tip(const std::string& text) { UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{text}); }

// The red-packet dialog of a free bubble: kind "3", factor "1".
void OpenRedPacket(const std::vector<QM::GameAward>& awards) {
    UIManager::Instance().OpenUI(EnumUI::PopupPanel, ObjectArgs{awards, std::string("3"), std::string("1")});
}

std::string AmountText(float amount) { return Fernwood::SDK::StaticCategory::FormatGeneral(amount, 7); }

// One showing of a bubble's video: the amount dialog opens once both the video has closed and the
// claim has been paid, whichever comes last.
struct VideoClaim {
    bool closed = false;
    bool paid = false;
    bool opened = false;
    float sum = 0;

    // Both callbacks call this, and the earlier one returns because the other flag is still false.
    // `opened` keeps a repeated callback from opening a second dialog; a claim that fails never
    // sets `paid`, so no amount is shown.
    void OpenWhenDone() {
        if (!closed || !paid || opened) return;
        opened = true;
        UIManager::Instance().OpenUI(EnumUI::PopupShowPanel, ObjectArgs{AmountText(sum)});
    }
};

} // namespace

void BubbleAwardMgr::Start() {
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::ISBubble, DelMessageHandle::Of(this, &BubbleAwardMgr::ISBubble));
    bus.AddNotification(LanternEvent::GetBubble, DelMessageHandle::Of(this, &BubbleAwardMgr::GetBubble));
    RequestTickets();
    // The slots and intervalTime must be ready before BubblePacket at the end, which may place the
    // ticket bubble at once and starts the timer with that interval. A Grid with 4 children gives
    // the slots 0 to 3.
    GridID.clear();
    const int slots = Grid ? static_cast<int>(Grid->ChildCount()) : 0;
    for (int i = 0; i < slots; ++i) GridID.push_back(i);
    Advertising = 0;
    AdvertisingMax = 0;
    intervalTime = engine::Random::Range(40, 61);
    BubblePacket();
}

void BubbleAwardMgr::RequestTickets() {
    // One request at a time: repeated ticket taps while an answer is outstanding send nothing
    // more.
    if (ticketRequestPending_) return;
    ticketRequestPending_ = true;
    engine::Ref<BubbleAwardMgr> self(this);
    MoneySystem::GameClient::FetchGameInfo(
        kLanternCat, [self](bool success, const std::optional<std::string>&,
                            const std::optional<std::string>&, std::shared_ptr<QM::GameData> data) {
            if (self) self->OnTickets(success, data);
        });
}

void BubbleAwardMgr::OnTickets(bool success, const std::shared_ptr<QM::GameData>& data) {
    // Cleared before the success test, so that after a failed answer the next tap on a ticket can
    // ask again.
    ticketRequestPending_ = false;
    if (!success || !data) return;
    // Only a successful answer empties the lists; a failed one keeps the tickets known so far.
    DrawAward.clear();
    DrawAward2.clear();
    if (!data->extensions || !data->extensions->gameLanternCat) return;
    for (const QM::TakeAward& ticket : data->extensions->gameLanternCat->tickets) {
        const std::optional<int> level = ParseWholeNumber(ticket.level);
        const std::optional<int> remain = ParseWholeNumber(ticket.remainTimes);
        // An entry is taken into both lists or into neither, because TapTicket reads level and
        // remaining times with the same index.
        if (!level || !remain) {
            engine::Log::Warning("BubbleAwardMgr: ticket entry with level \"" + ticket.level +
                                 "\" and remainTimes \"" + ticket.remainTimes + "\" is not whole numbers");
            continue;
        }
        DrawAward.push_back(*level);
        DrawAward2.push_back(*remain);
    }
}

void BubbleAwardMgr::ISBubble(Notification&) { BubblePacket(); }

void BubbleAwardMgr::BubblePacket() {
    const int leve = HighestLevel();
    if (leve < 5) return;
    // Levels 5 to 9 allow no video bubble, 10 to 19 allow one and 20 upwards two; level 12, for
    // instance, gives 1.
    AdvertisingMax = leve < 10 ? 0 : leve < 20 ? 1 : 2;
    Ticket();
    ScheduleDrop();
}

void BubbleAwardMgr::ScheduleDrop() {
    const TimerAction drop = TimerAction::Of(this, &BubbleAwardMgr::DropRedEnvelope);
    Timer& timer = Timer::instance();
    // BubblePacket can run again while a drop is pending. Removing it first leaves a single
    // pending drop, whose wait starts over.
    timer.RemoveAction(drop);
    timer.RegisterAction(drop, static_cast<float>(intervalTime), false);
}

void BubbleAwardMgr::DropRedEnvelope() {
    // Drops pause at a count of 2: from 0, two timer calls place bubbles and the third only
    // removes the action. A tap on a counted bubble lowers the count to 1, and BubblePacket starts
    // the timer again.
    if (dailyEnvelope > 1) {
        Timer::instance().RemoveAction(TimerAction::Of(this, &BubbleAwardMgr::DropRedEnvelope));
        return;
    }
    ++dailyEnvelope;
    // The draw is 0 or 1, so chest and packet are equally likely.
    if (engine::Random::Range(0, 2) != 0)
        Chest();
    else
        Packet();
    intervalTime = engine::Random::Range(40, 61);
    ScheduleDrop();
}

void BubbleAwardMgr::Packet() {
    // `p` is the number of winning draws out of 0 to 9: a limit of 1 gives 3 in 10 for a video
    // bubble, a limit of 2 gives 5 in 10. Once Advertising has reached the limit, the packet is a
    // free one without a draw.
    const int p = AdvertisingMax == 0 ? 0 : AdvertisingMax == 1 ? 3 : 5;
    if (Advertising < AdvertisingMax && engine::Random::Range(0, 10) < p) {
        ++Advertising;
        SetBubbleData(BubbleAwardObj::kVideo, kVideoPicture, 0);
    } else {
        SetBubbleData(BubbleAwardObj::kFree, kFreePicture, 0);
    }
}

void BubbleAwardMgr::Chest() { SetBubbleData(BubbleAwardObj::kChest, kChestPicture, 0); }

void BubbleAwardMgr::Ticket() {
    if (!TicketBool) return;
    // Cleared on the first call, so the later passes through BubblePacket add no further ticket
    // bubble while the flag stays false.
    TicketBool = false;
    SetBubbleData(BubbleAwardObj::kTicket, kTicketPicture, 0);
}

void BubbleAwardMgr::SetBubbleData(int kind, const char* picture, int catCount) {
    if (GridID.empty() || !Grid) {
        engine::Log::Error("BubbleAwardMgr: no free bubble slot for a bubble of kind " +
                           std::to_string(kind));
        return;
    }
    engine::SceneObject* go = ResManager::Instance().LoadPrefab(kBubbleTemplate);
    BubbleAwardObj* bubble = go ? go->Get<BubbleAwardObj>() : nullptr;
    if (!bubble) {
        // A loaded object without the component is of no use here and would otherwise stay in the
        // scene.
        if (go) GetScene().Destroy(go);
        engine::Log::Error(std::string("BubbleAwardMgr: \"") + kBubbleTemplate + "\" has no BubbleAwardObj");
        return;
    }
    // The slot is taken only after the template has proved usable, so a load failure costs no
    // slot. With free slots 0, 2 and 3, a pick of 1 takes slot 2 and leaves 0 and 3.
    const std::size_t pick =
        static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(GridID.size())));
    const int slot = GridID[pick];
    GridID.erase(GridID.begin() + static_cast<std::ptrdiff_t>(pick));
    go->SetParent(Grid->Child(static_cast<std::size_t>(slot)), false);
    go->Transform().SetLocalPosition({0, 1000, 0});
    go->Transform().SetLocalScale({1, 1, 1});
    bubble->SetAwarData(kind, ResManager::Instance().LoadSprite(picture), slot, catCount, {});
}

void BubbleAwardMgr::GetBubble(Notification& n) {
    const int kind = n.GetInt("AwarTY");
    const int slot = n.GetInt("ParentID");
    switch (kind) {
    case BubbleAwardObj::kFree:
        TapFree();
        break;
    case BubbleAwardObj::kVideo:
        TapVideo();
        break;
    case BubbleAwardObj::kChest:
        TapChest();
        break;
    case BubbleAwardObj::kTicket:
        TapTicket();
        // Returns past the bookkeeping below: Ticket did not raise dailyEnvelope, so lowering it
        // here would allow one drop too many.
        return;
    default:
        break;
    }
    // A slot listed twice could be drawn twice and hold two bubbles, hence the search before
    // adding. Slot and count are restored before BubblePacket, which may need a free slot at once.
    if (std::find(GridID.begin(), GridID.end(), slot) == GridID.end()) GridID.push_back(slot);
    --dailyEnvelope;
    BubblePacket();
}

void BubbleAwardMgr::TapFree() {
    SDKMananger::instance().Track("气泡红包_免费红包点击");
    // The callback uses nothing of this object, so it needs no reference to it; a failed claim
    // opens no dialog.
    MoneySystem::GameClient::FetchGameAward(
        kFreeGame,
        [](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
           std::shared_ptr<QM::GameData> data) {
            if (success && data) OpenRedPacket(data->awards);
        },
        std::make_shared<QM::GameServerRequestExtends>());
}

void BubbleAwardMgr::TapVideo() {
    SDKMananger::instance().Track("气泡红包_广告红包点击");
    // The place under the video limit is freed by the tap itself, whether or not the video is then
    // watched.
    --Advertising;
    engine::Ref<BubbleAwardMgr> self(this);
    std::function<void()> watch = [self] {
        if (self) self->ShowVideo();
    };
    UIManager::Instance().OpenUI(EnumUI::PopupADCommonPanel, ObjectArgs{watch});
}

void BubbleAwardMgr::ShowVideo() {
    // One record per showing, shared by the paying and the closing callback because either may
    // come last. If the video closes first, the claim's answer opens the dialog; if the answer is
    // first, closing does.
    auto claim = std::make_shared<VideoClaim>();
    engine::Ref<BubbleAwardMgr> self(this);
    AdMgr::instance().ShowMixtureAd(
        AdMgr::Adsite::bubble, {}, [](const std::string&) { Tip(kVideoFailed); },
        [self, claim](const std::string&) {
            MoneySystem::GameClient::FetchGameAward(
                kVideoGame,
                [self, claim](bool success, const std::optional<std::string>&,
                              const std::optional<std::string>&, std::shared_ptr<QM::GameData> data) {
                    if (!success || !data) return;
                    float sum = 0;
                    // The manager or its Grid may be gone when the answer arrives; the collect
                    // effect then starts from the default position, and the awards are still
                    // shown.
                    const engine::Vec3 from =
                        self && self->Grid ? self->Grid->Transform().Position() : engine::Vec3{};
                    for (const QM::GameAward& award : data->awards) {
                        SDKWrapper::RewardCollectMgr::instance().Play(award.awardType, from, nullptr,
                                                                      AmountText(award.amount));
                        // Awards of 0.5 and 0.25 each play their own effect, and the dialog shows
                        // the sum, 0.75.
                        sum += award.amount;
                    }
                    if (self) self->redAmountCount = sum;
                    claim->sum = sum;
                    claim->paid = true;
                    claim->OpenWhenDone();
                });
        },
        [claim](const std::string&) {
            claim->closed = true;
            claim->OpenWhenDone();
        });
}

void BubbleAwardMgr::TapChest() {
    SDKMananger::instance().Track("气泡红包_宝箱点击");
    Game* game = Game::instance();
    if (!game || !game->storeService()) return;
    std::shared_ptr<Entity> cat = game->storeService()->BuyEntity(0);
    // Without an offer only the dialog is left out; GetBubble still frees the slot and schedules
    // the next drop.
    if (!cat) {
        engine::Log::Warning("BubbleAwardMgr: the store has no offer for a chest");
        return;
    }
    // Below level 10 the first test decides and no draw is made. From 10 on the weights in `pro`
    // decide: index 1 opens the cat panel, another index the free-upgrade panel.
    if (HighestLevel() < 10 || random(pro) == 1)
        UIManager::Instance().OpenUI(EnumUI::PopupCatPanel, ObjectArgs{1, cat});
    else
        UIManager::Instance().OpenUI(EnumUI::PopupFreeUPPanel, ObjectArgs{cat});
}

void BubbleAwardMgr::TapTicket() {
    SDKMananger::instance().Track("气泡红包_抽奖卷点击");
    // Empty lists mean that no usable tickets have arrived yet, so the tap asks for them again and
    // shows a tip instead of the dialog.
    if (DrawAward.empty() || DrawAward2.empty()) {
        RequestTickets();
        Tip(kConnecting);
        return;
    }
    PlayerData* player = Player();
    if (!player) return;
    const int last = static_cast<int>(std::min(DrawAward.size(), DrawAward2.size())) - 1;
    // With 3 tickets, a count of 5 is lowered to 2 in the player data itself and entry 2 is used.
    // A negative count is raised to 0 for the lookup only.
    if (player->drawAwardCount > last) player->drawAwardCount = last;
    const int i = std::max(player->drawAwardCount, 0);
    const int lv = DrawAward[static_cast<std::size_t>(i)];
    // The remaining times must be exactly 1. At level 12, a ticket for level 10 with 1 remaining
    // is claimable; with 0 the dialog still opens, but with false.
    const bool claimable = player->leve >= lv && DrawAward2[static_cast<std::size_t>(i)] == 1;
    UIManager::Instance().OpenUI(EnumUI::PopupCashPanel, ObjectArgs{claimable, lv});
}

// Draws an index in proportion to its weight, by deciding on one index after another against the
// weight still left. For {2, 3, 5}, index 0 wins 2 of 10; otherwise index 1 wins 3 of the
// remaining 8, which is 3 of 10 overall; index 2 gets the other 5.
int BubbleAwardMgr::random(const std::vector<int>& weights) {
    if (weights.empty()) return 0;
    float s = 0;
    for (int w : weights) s += static_cast<float>(w);
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
        // The draw uses the sum before this weight is taken off; subtracting first would make the
        // index too likely.
        const float r = engine::Random::Range(0.0f, s);
        s -= static_cast<float>(weights[i]);
        if (r < static_cast<float>(weights[i])) return static_cast<int>(i);
    }
    // The last index needs no draw, being what is left when the others have lost.
    return static_cast<int>(weights.size()) - 1;
}

void BubbleAwardMgr::RemapReferences(const engine::CloneMap& map) { map.Remap(Grid); }

void RegisterBubbleComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<BubbleAwardMgr>("Parlor::BubbleAwardMgr",
                                      [](BubbleAwardMgr& c, const engine::PropertyReader& p) {
                                          // A missing property leaves the member as it was. With a
                                          // null Grid, Start finds no slots and SetBubbleData logs
                                          // an error instead of placing a bubble.
                                          if (p.Has("Grid")) c.Grid = p.Object("Grid");
                                      });
    registry.Register<BubbleAwardObj>("BubbleAwardObj",
                                      [](BubbleAwardObj& c, const engine::PropertyReader& p) {
                                          if (p.Has("AwarImage"))
                                              c.AwarImage = p.Component<engine::Image>("AwarImage");
                                          if (p.Has("thisButton"))
                                              c.thisButton = p.Component<engine::Button>("thisButton");
                                      });
}

} // namespace Parlor
