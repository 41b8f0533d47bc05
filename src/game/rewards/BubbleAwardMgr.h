#pragma once
// The reward bubbles of the main screen: decides when a bubble drops into a free slot of `Grid` and
// what it holds, and grants the reward when a bubble is tapped (message 130).
//
// From a highest cat level of 5 on, one bubble drops every 40 to 60 seconds while fewer than two counted
// bubbles (free and video envelopes, chests) are on screen; half of the drops are chests, the rest free
// envelopes or, from level 10, video envelopes. The cash-lottery ticket bubble drops once per run at the
// first re-plan with level 5 or more and stays; it is not counted. A timed drop that finds two counted
// bubbles stops the schedule until the next re-plan (a tap on a counted bubble, a new highest level).
//
// Lives on the main screen's bubble-slot container from the main screen's first showing on. Main thread
// only.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"

#include <string>
#include <vector>

class Notification;

namespace QM {
struct GameData;
}

namespace Parlor {

class BubbleAwardMgr : public engine::Component {
    ENGINE_COMPONENT(BubbleAwardMgr)
  public:
    static constexpr const char* kBubbleTemplate = "Main/BubbleAwardObj";
    static constexpr const char* kFreePicture = "Texture/bubbleTexture/Icon_BobbleRedPacket";
    static constexpr const char* kVideoPicture = "Texture/bubbleTexture/hongbao";
    static constexpr const char* kChestPicture = "Texture/bubbleTexture/Icon_BobbleChest";
    static constexpr const char* kTicketPicture = "Texture/bubbleTexture/Icon_BobbleCoupons";
    static constexpr const char* kConnecting = "正在连接服务器！";
    static constexpr const char* kVideoFailed = "视频加载失败！";

    // The slot container: its children are the slots, numbered by child index (set in the template).
    engine::Ref<engine::SceneObject> Grid;
    // Free slot numbers.
    std::vector<int> GridID;
    // Counted bubbles on screen.
    int dailyEnvelope = 0;
    int dailyEnvelopeMax = 0;
    // Seconds from a (re-)plan to the next drop; drawn from 40 to 60.
    int intervalTime = 0;
    bool OrRed = false;
    // Video bubbles on screen, and how many the highest level allows at once.
    int Advertising = 0;
    int AdvertisingMax = 0;
    // Chest weights: the free-upgrade dialog, then the cat dialog.
    std::vector<int> pro{8, 92};
    // Ticket levels and, for each, the claims left, from the reward server.
    std::vector<int> DrawAward;
    std::vector<int> DrawAward2;
    // The ticket bubble has not dropped yet.
    bool TicketBool = true;
    // Sum of the last video claim's awards.
    float redAmountCount = 0;
    float goldAmountCount = 0;

    // Re-plans the drops (message 129, a new highest level).
    void ISBubble(Notification& n);
    // Grants a tapped bubble's reward (message 130).
    void GetBubble(Notification& n);

    void BubblePacket();
    void DropRedEnvelope();
    // Drops a free or video bubble with a timed drop's chances, without counting it.
    void Packet();
    void Chest();
    // Drops the ticket bubble unless it has dropped already.
    void Ticket();

    // Asks the reward server for "GameLanternCat" and fills the ticket lists from its answer; nothing
    // while such a request is in flight.
    void RequestTickets();
    bool TicketRequestPending() const { return ticketRequestPending_; }

    // Index of a weighted choice: each entry but the last wins when a draw from 0 to the weights left is
    // below its weight; the last entry otherwise.
    static int random(const std::vector<int>& weights);

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void SetBubbleData(int kind, const char* picture, int catCount);
    void ScheduleDrop();
    void OnTickets(bool success, const std::shared_ptr<QM::GameData>& data);
    void TapFree();
    void TapVideo();
    void TapChest();
    void TapTicket();
    void ShowVideo();

    bool ticketRequestPending_ = false;
};

// Registers "Parlor::BubbleAwardMgr" ("Grid": object reference) and "BubbleAwardObj" ("AwarImage":
// image, "thisButton": button) with the template loader.
void RegisterBubbleComponents();

} // namespace Parlor
