/*
 * Extends the pop-up setting with a client that notes claims and with helpers that put the journey
 * into a chosen state. A test calls PlaceInCity, then Record for the messages it cares about,
 * opens a panel and taps it; the outcome is then read from the recorded claims and messages, the
 * sounds and the sprites. The order of these calls matters, since a panel reads the journey when
 * it opens and Record catches only what is sent after it.
 */
#include "screens/spot/SpotTestBase.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/SoundMgr.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "sdk/net/game/GameServerRequestExtends.h"
#include "support/GameNetStub.h"

#include <gtest/gtest.h>

#include <utility>

namespace spot_test {

void RecordingGameNet::FetchGameAward(const std::string& gameCode, FetchGameComplete done,
                                      std::shared_ptr<QM::GameServerRequestExtends> extends) {
    Claim claim{gameCode, extends ? extends->cityId : std::nullopt,
                extends ? extends->punchId : std::nullopt};
    // The claim is noted and announced before it is forwarded, so a test sees the game as it was
    // when the claim left. The fields were copied out first because extends is moved away in the
    // last call.
    claims.push_back(claim);
    if (onClaim) onClaim(claim);
    QM::GameNet::FetchGameAward(gameCode, std::move(done), std::move(extends));
}

void SpotTestBase::SetUp() {
    PopupTestBase::SetUp();
    // The last client created is the one the game reaches.
    net = rt().GetScene().CreateObject("RecordingNet")->Add<RecordingGameNet>();
    net->gameDelegate = std::make_shared<testing_support::GameNetStub>();
    // If the game reached the earlier client instead, claims would stay empty and tests expecting
    // no claim would pass for the wrong reason.
    ASSERT_EQ(QM::GameNet::Instance.Get(), net);
}

void SpotTestBase::TearDown() {
    Parlor::Game::SetMotivate(true);
    // The scene owns the client, so the pointer is dropped before the base class takes the scene
    // down.
    net = nullptr;
    sent.clear();
    PopupTestBase::TearDown();
}

Parlor::DataService& SpotTestBase::ds() { return *Parlor::Game::instance()->dataService(); }
Parlor::PlayerData& SpotTestBase::pd() { return *ds().playerData(); }

void SpotTestBase::PlaceInCity(int level, int checkIns, int clockCount) {
    Parlor::PlayerData& record = pd();
    // Within the same city the map object is kept, and with it the answered flags of its
    // questions.
    if (record.currentCityID != level) {
        record.currentMap = ds().GetMap(level);
        record.currentCityID = level;
    }
    ASSERT_NE(record.currentMap, nullptr) << "no city " << level;
    // Indexed by level, so level 8 needs nine entries. New ones start at 0, and the list is never
    // shortened.
    if (static_cast<int>(record.recordCount.size()) <= level)
        record.recordCount.resize(static_cast<std::size_t>(level) + 1, 0);
    record.recordCount[static_cast<std::size_t>(level)] = checkIns;
    record.clockCount = clockCount;
}

UIPanel* SpotTestBase::Open(EnumUI id) {
    // The pointer alone does not prove that the screen is open, as a panel may close itself while
    // opening; IsOpen tells.
    UIPanel* panel = UIManager::Instance().OpenUI(id, ObjectArgs{});
    StepFrames(1);
    return panel;
}

bool SpotTestBase::IsOpen(EnumUI id) {
    return UIManager::Instance().dicOpenPanels.contains(static_cast<int>(id));
}

void SpotTestBase::Record(std::initializer_list<int> ids) {
    for (int id : ids)
        MessageDispacher::Instance().AddNotification(
            id, DelMessageHandle::Bind(nullptr, [this](Notification& n) { sent.push_back(n); }));
}

std::vector<int> SpotTestBase::SentIds() const {
    std::vector<int> ids;
    for (const Notification& n : sent) ids.push_back(n.NotifyId());
    return ids;
}

std::vector<Notification> SpotTestBase::SentOf(int id) const {
    std::vector<Notification> of;
    for (const Notification& n : sent)
        if (n.NotifyId() == id) of.push_back(n);
    return of;
}

std::size_t SpotTestBase::Playing(std::string_view clip) {
    std::size_t playing = 0;
    // Counts sources, not clips: the same clip playing on two sources gives 2. Empty sources and
    // sources without a clip are passed over.
    for (auto& source : Parlor::Game::instance()->soundMgr()->AudioSourceList)
        if (source && source->clip && source->clip->path == clip && source->isPlaying()) ++playing;
    return playing;
}

std::string SpotTestBase::SpriteOf(std::string_view relative) {
    engine::SceneObject* o = Find(relative);
    engine::Image* image = o ? o->Get<engine::Image>() : nullptr;
    return image && image->sprite ? image->sprite->path : "<none>";
}

} // namespace spot_test
