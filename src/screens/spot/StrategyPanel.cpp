/*
 * Runs the current city's quiz one question at a time. OnLoadData skips the leading completed
 * questions and shows the next one through SetStrategy, which also decides which button is the
 * right one. OnAnswer marks the question complete in the player record, compares the tapped button
 * with that choice, moves on and updates the streak, the bar and the tip. currentIndex, count and
 * evenFor carry the state between taps and are set anew by each feed, while the completion marks
 * stay in the record.
 */
#include "screens/spot/StrategyPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/GameConfig.h"
#include "game/money/TaskType.h"
#include "game/rules/DataService.h"
#include "sdk/SDKMananger.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Parlor {

namespace {

constexpr const char* kCloseKey = "攻略_关闭";
constexpr const char* kAnswerKey = "攻略_答题";

// The current city's quiz items in the player record; null without a record or a city.
std::vector<std::shared_ptr<StrategyItem>>* Questions() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    PlayerData* record = data ? data->playerData().get() : nullptr;
    return record && record->currentMap ? &record->currentMap->strategyList : nullptr;
}

void SetText(engine::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

void SetSize(engine::Scrollbar* bar, float size) {
    if (bar) bar->size = size;
}

// Message 108; "TipsTY" and "Bonus" only when given.
void SendTip(std::string_view tips, std::optional<int> kind = std::nullopt, bool bonus = false) {
    Notification n(LanternEvent::ShowTips);
    n.SetString("Tips", std::string(tips));
    if (kind) n.SetInt("TipsTY", *kind);
    if (bonus) n.SetFloat("Bonus", 1.0f);
    n.Send();
}

// Counter("(", 3, 10, ")") gives "(3/10)".
std::string Counter(const char* open, int number, int total, const char* close) {
    return open + std::to_string(number) + "/" + std::to_string(total) + close;
}

} // namespace

void StrategyPanel::Wake() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { OnClose(); });
    // Both answers share one handler; the tapped object passed along is what tells them apart.
    AddClick(btnCorrect.Get(), [this](engine::SceneObject* go, const std::any&) { OnAnswer(go); });
    AddClick(btnMistake.Get(), [this](engine::SceneObject* go, const std::any&) { OnAnswer(go); });
}

void StrategyPanel::OnDisable() { AdMgr::instance().DismissMixtureView(AdMgr::MixtureType::StrategyPanel); }

// Needs count from OnLoadData for the two counters. A bad index, an empty entry or no city returns
// null before anything on screen has changed.
std::shared_ptr<StrategyItem> StrategyPanel::SetStrategy(int index) {
    auto* questions = Questions();
    if (!questions || index < 0 || index >= static_cast<int>(questions->size())) return nullptr;
    std::shared_ptr<StrategyItem> item = (*questions)[static_cast<std::size_t>(index)];
    if (!item) return nullptr;
    SetText(topicText.Get(), std::to_string(index + 1) + "、" + item->problems);
    // One draw places both texts and picks the right button. The three uses must stay together, or
    // a tap on the right text would be judged wrong.
    const bool rightFirst = engine::Random::Range(0, 2) == 1;
    SetText(correctText.Get(), rightFirst ? item->correct : item->mistake);
    SetText(mistakeText.Get(), rightFirst ? item->mistake : item->correct);
    correctButtonObject = rightFirst ? btnCorrect : btnMistake;
    SetText(TextSubtitle.Get(), Counter("第", index + 1, count, "题"));
    SetText(RedText.Get(), Counter("(", index + 1, count, ")"));
    CurrentStrategy = item;
    return item;
}

// evenFor is the streak minus one: -1 shows kNoStreak, 0 shows "1" and 2 shows "3".
void StrategyPanel::SetStreak() {
    SetText(SuccessionCount.Get(), evenFor < 0 ? std::string(kNoStreak) : std::to_string(evenFor + 1));
}

void StrategyPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    currentIndex = 0;
    evenFor = -1;
    SetStreak();
    auto* questions = Questions();
    count = questions ? static_cast<int>(questions->size()) : 0;
    // Stops at the first question that is open or empty. With the first two complete it ends at 2,
    // and the question is numbered 3.
    while (currentIndex < count) {
        const auto& item = (*questions)[static_cast<std::size_t>(currentIndex)];
        if (!item || !item->isComplete) break;
        ++currentIndex;
    }
    // Also true for a city without questions or no city at all, as count is then 0. The panel
    // closes again before any ad view is requested.
    if (currentIndex >= count) {
        SendTip(kCityDone);
        Close(false);
        return;
    }
    SetStrategy(currentIndex);
    SetSize(scrollbar.Get(), 0);
    Game* game = Game::instance();
    const float height =
        game && game->gameConfig() ? static_cast<float>(game->gameConfig()->MixtureViewHeight) : 500.0f;
    AdMgr::instance().ShowMixtureView(AdMgr::MixtureType::StrategyPanel,
                                      static_cast<float>(engine::ScreenOf(*this).height), height);
}

// Works in a fixed order: mark, advance, judge, then show. The judging has to read
// correctButtonObject before SetStrategy assigns it for the next question.
void StrategyPanel::OnAnswer(engine::SceneObject* go) {
    SDKMananger::instance().Track(kAnswerKey);
    auto* questions = Questions();
    // Reached by a tap after the last question, since answering that one leaves the panel open.
    // The list size is tested as well as count, because count dates from the feed and the list is
    // fetched anew.
    if (currentIndex >= count || !questions || currentIndex >= static_cast<int>(questions->size())) {
        SendTip(kFinished, 3);
        Close(false);
        return;
    }
    // Set for a wrong answer too, so each question is asked once and a later opening starts behind
    // it.
    if (const auto& item = (*questions)[static_cast<std::size_t>(currentIndex)]) item->isComplete = true;
    ++currentIndex;

    if (go && go == correctButtonObject.Get()) {
        std::string_view tips = kAllRight;
        // currentIndex has already moved on, so this asks whether another question follows. If
        // not, the tip stays kAllRight and the last question remains on screen.
        if (currentIndex < count) {
            tips = kRight;
            if (Game* game = Game::instance(); game && game->soundMgr())
                game->soundMgr()->PlayEffectSound(ResManager::Instance().LoadAudio(kNextSound), false);
            SetStrategy(currentIndex);
        }
        ++evenFor;
        SetStreak();
        SendTip(tips, 1, true);
        // The bar shows the streak as a share of all questions: three right in a row out of 10
        // give evenFor = 2 and 0.3. count is above 0 here, because the check at the top returned
        // otherwise.
        SetSize(scrollbar.Get(), static_cast<float>(evenFor + 1) / static_cast<float>(count));
    } else {
        SendTip(kWrong, 2, true);
        // Back to no streak, so the next right answer shows "1" again.
        evenFor = -1;
        SetStreak();
        if (currentIndex < count) SetStrategy(currentIndex);
        SetSize(scrollbar.Get(), 0);
    }

    // Sent for right and wrong answers alike; the tap that merely reports the end returns earlier
    // and does not count as a task.
    Notification task(LanternEvent::FulfilTask);
    task.SetItem("TaskType", MoneySystem::TaskType::answer);
    task.Send();
}

void StrategyPanel::OnClose() {
    SDKMananger::instance().Track(kCloseKey);
    Close(false);
}

void StrategyPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(TextSubtitle);
    map.Remap(topicText);
    map.Remap(RedText);
    map.Remap(SuccessionCount);
    map.Remap(scrollbar);
    map.Remap(btnCorrect);
    map.Remap(btnMistake);
    map.Remap(correctText);
    map.Remap(mistakeText);
    // Not loaded in Register, since SetStrategy assigns it at run time. It is remapped so that a
    // copy compares taps with its own button.
    map.Remap(correctButtonObject);
}

void StrategyPanel::Register(engine::ComponentRegistry& registry) {
    // The names must match the template's properties.
    registry.Register<StrategyPanel>("Parlor::StrategyPanel",
                                     [](StrategyPanel& c, const engine::PropertyReader& p) {
                                         LoadUIPanelProperties(c, p);
                                         c.btnClose = p.Object("btnClose");
                                         c.TextSubtitle = p.Component<engine::Text>("TextSubtitle");
                                         c.topicText = p.Component<engine::Text>("topicText");
                                         c.RedText = p.Component<engine::Text>("RedText");
                                         c.SuccessionCount = p.Component<engine::Text>("SuccessionCount");
                                         c.scrollbar = p.Component<engine::Scrollbar>("scrollbar");
                                         c.btnCorrect = p.Object("btnCorrect");
                                         c.btnMistake = p.Object("btnMistake");
                                         c.correctText = p.Component<engine::Text>("correctText");
                                         c.mistakeText = p.Component<engine::Text>("mistakeText");
                                     });
}

} // namespace Parlor
