/*
 * Turns script steps into direct calls on the money system, the ad managers, the UI manager and
 * the player record. Steps() pairs the handlers with their argument patterns, and the two
 * RegisterGameSteps overloads hand that list to a given table or to the global one. Handlers read
 * arguments by position from the ParsedStep and report failure by throwing StepError. The video
 * and expect-video steps share the process-wide counts in Videos(), which ResetGameSteps clears
 * between runs. task-claim and produce need the models that money-init sets up, and the player
 * steps need a started game.
 */
#include "host/GameSteps.h"

#include "host/ScriptContext.h"
#include "host/StepTable.h"

#include "engine/core/Runtime.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/Entity.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/money/GameBubble__Timing.h"
#include "game/money/MoneySystem.h"
#include "game/money/TaskSystem.h"
#include "game/money/TaskType.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/VELCategory.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/QMToastView.h"

#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

namespace {

// TaskKind casts an index of this array to TaskType, so the order has to follow the enum's numeric
// values.
constexpr std::array<const char*, 9> kTaskKinds = {"Null",    "purchase", "compound", "Rolled", "answer",
                                                   "Lottery", "withdraw", "video",    "All"};
// The position is the `which` index of CountCall and of the counters: 0 show, 1 fail, 2 reward, 3
// hide. Video passes its callbacks in this same order.
constexpr std::array<const char*, 4> kVideoCallbacks = {"show", "fail", "reward", "hide"};

// A whole number, negative ones included; `what` names it in the error.
int WholeNumber(const std::string& text, const char* what) {
    int value = 0;
    // from_chars stops at the first character that does not fit, so the check of `end` is what
    // rejects "12x", which would otherwise pass as 12. Empty text and values outside int set `ec`.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw StepError(std::string(what) + " must be a whole number, not \"" + text + "\"");
    return value;
}

// Names are tried first and must match in case; other text has to be a number from 0 to 8.
// "compound" and "2" therefore give the same kind.
MoneySystem::TaskType TaskKind(const std::string& text) {
    for (std::size_t i = 0; i < kTaskKinds.size(); ++i)
        if (text == kTaskKinds[i]) return static_cast<MoneySystem::TaskType>(i);
    const int value = WholeNumber(text, "a task kind");
    if (value < 0 || value >= static_cast<int>(kTaskKinds.size()))
        throw StepError("no task kind " + text + " (0 to 8)");
    return static_cast<MoneySystem::TaskType>(value);
}

// How often each callback of the `video` steps ran, per ad id, in this run (ResetGameSteps empties it).
using VideoCounts = std::map<std::string, std::array<int, kVideoCallbacks.size()>>;

VideoCounts& Videos() {
    static VideoCounts counts;
    return counts;
}

// The callback looks its counter up anew when it runs instead of keeping a reference. One that
// fires after ResetGameSteps has emptied the map thus creates a zeroed entry and counts there,
// rather than writing to a destroyed one.
std::function<void(const std::string&)> CountCall(std::string adId, std::size_t which) {
    return [adId = std::move(adId), which](const std::string&) { ++Videos()[adId][which]; };
}

void MoneyInit(ScriptContext&, const ParsedStep&) {
    if (!QM::QMGlobalData::userInfo) throw StepError("no user record yet: the SDK has not logged in");
    MoneySystem::MoneySystem::instance().Init(true);
}

void Task(ScriptContext&, const ParsedStep& s) {
    const MoneySystem::TaskType kind = TaskKind(s.Text(0));
    // A count of zero or less sends no message.
    const int times = s.Has(1) ? static_cast<int>(s.Number(1)) : 1;
    for (int i = 0; i < times; ++i) {
        Notification n(LanternEvent::FulfilTask);
        n.SetItem("TaskType", kind);
        n.Send();
    }
}

void TaskClaim(ScriptContext&, const ParsedStep& s) {
    auto system = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::TaskSystem>();
    if (!system) throw StepError("no task list: run money-init first");
    const int id = WholeNumber(s.Text(0), "a task id");
    for (const auto& task : system->tasks.tasksList) {
        if (task && task->id == id) {
            // Has(1) is true when the word `double` was given. Returning right after the claim
            // means that the first task with this id is the one claimed, and that the loop does
            // not continue over the list after the call.
            system->AcceptingAward(task, nullptr, s.Has(1));
            return;
        }
    }
    throw StepError("the task list has no task " + s.Text(0));
}

void Walk(ScriptContext&, const ParsedStep& s) {
    Notification n(LanternEvent::AlreadyJourney);
    n.SetFloat("Step", static_cast<float>(s.Number(0)));
    n.Send();
}

void Merged(ScriptContext&, const ParsedStep& s) {
    auto cat = std::make_shared<Parlor::Entity>();
    // Id and level get the same number: `merged 7` sends an entity with both set to 7. It is built
    // here, not taken from the catalogue as in PlayerCats.
    cat->id = cat->level = static_cast<std::int32_t>(s.Number(0));
    Notification n(LanternEvent::Upgrade);
    n.SetItem("newEntity", cat);
    n.Send();
}

void Produce(ScriptContext&, const ParsedStep& s) {
    auto timing = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameBubble__Timing>();
    if (!timing) throw StepError("no timed production reward: run money-init first");
    const int cycles = s.Has(0) ? static_cast<int>(s.Number(0)) : 1;
    for (int i = 0; i < cycles; ++i) timing->GetGameAward();
}

void Toast(ScriptContext&, const ParsedStep& s, bool flip) {
    // Argument 1 is either the seconds or the word `flip`. `toast "Hi" flip` falls back to 2
    // seconds, while `toast "Hi" 3 flip` gives 3 seconds and has `flip` as argument 2.
    const float seconds = s.Has(1) && s.args[1].text != "flip" ? static_cast<float>(s.Number(1)) : 2.0f;
    QM::QMToastView::Show(s.Text(0), flip, seconds);
}

// `eventArg` is the position of the optional event name. The word `overlay` takes up position 1
// when present, so the event is then at 2, and otherwise at 1.
void Video(ScriptContext&, const ParsedStep& s, bool overlay, std::size_t eventArg) {
    Vel::Lumo::MixtureAd* mixtureAd = Vel::Lumo::SdkMgr::MixtureAd.Get();
    if (!mixtureAd) throw StepError("the ad bridge is not up");
    const std::string adId = s.Text(0);
    const std::string eventName = s.Has(eventArg) ? s.Text(eventArg) : std::string();
    Videos()[adId]; // the ad counts as asked for, also when no callback ever runs
    QM::VELCategory::ShowMixtureAdByClient(mixtureAd, adId, CountCall(adId, 0), CountCall(adId, 1),
                                           CountCall(adId, 2), CountCall(adId, 3), nullptr, overlay,
                                           eventName);
}

void ExpectVideo(ScriptContext&, const ParsedStep& s) {
    const std::string& callback = s.Text(1);
    // Relies on the step's pattern letting through just the four callback names; `which` is then a
    // valid index into the counters.
    std::size_t which = 0;
    while (which < kVideoCallbacks.size() && callback != kVideoCallbacks[which]) ++which;
    const VideoCounts& byAd = Videos();
    auto it = byAd.find(s.Text(0));
    // An ad that no video step named is an error even when the expected count is 0. An ad that was
    // asked for but got no callback has four zeros, so expecting 0 passes.
    if (it == byAd.end()) throw StepError("no video step asked for " + s.Text(0));
    const int seen = it->second[which];
    const int wanted = static_cast<int>(s.Number(2));
    if (seen != wanted)
        throw StepError(callback + " of " + s.Text(0) + " ran " + std::to_string(seen) + " times, expected " +
                        std::to_string(wanted));
}

void AdSite(ScriptContext&, const ParsedStep& s) {
    const auto site = static_cast<Parlor::AdMgr::Adsite>(WholeNumber(s.Text(0), "an ad site"));
    // No callbacks are passed, so an ad shown this way leaves the counts read by expect-video
    // unchanged.
    Parlor::AdMgr::instance().ShowMixtureAd(site, nullptr, nullptr, nullptr, nullptr);
}

float ViewHeight() {
    Parlor::Game* game = Parlor::Game::instance();
    // 500 is used until the game and its config exist, so the view step does not depend on a
    // started game.
    return game && game->gameConfig() ? static_cast<float>(game->gameConfig()->MixtureViewHeight) : 500.0f;
}

void View(ScriptContext&, const ParsedStep& s) {
    const auto kind = static_cast<Parlor::AdMgr::MixtureType>(WholeNumber(s.Text(0), "a pop-up kind"));
    Parlor::AdMgr::instance().ShowMixtureView(kind, 0, ViewHeight());
}

void ViewOff(ScriptContext&, const ParsedStep& s) {
    const auto kind = static_cast<Parlor::AdMgr::MixtureType>(WholeNumber(s.Text(0), "a pop-up kind"));
    Parlor::AdMgr::instance().DismissMixtureView(kind);
}

void Open(ScriptContext&, const ParsedStep& s) {
    const int id = WholeNumber(s.Text(0), "a screen id");
    if (!UIManager::Instance().OpenUI(static_cast<EnumUI>(id)))
        throw StepError("screen " + s.Text(0) + " did not open");
}

// The tip screen with a message, as the screens show theirs.
void Tip(ScriptContext&, const ParsedStep& s) {
    if (!UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{s.Text(0)}))
        throw StepError("the tip screen did not open");
}

// The game's data service once the game's start step has run (the grid exists then).
Parlor::DataService& StartedData() {
    Parlor::Game* game = Parlor::Game::instance();
    // The player record is part of the check, so callers may dereference playerData() without
    // testing it again.
    if (!game || !game->gridMgr() || !game->dataService() || !game->dataService()->playerData())
        throw StepError("the game has not started yet");
    return *game->dataService();
}

void SavePlayer(Parlor::DataService& data) {
    if (!data.Save()) throw StepError("the player record could not be saved");
}

void PlayerField(ScriptContext&, const ParsedStep& s) {
    Parlor::DataService& data = StartedData();
    Parlor::PlayerData& player = *data.playerData();
    // The value is parsed before a field is touched, so a bad number leaves the record as it was.
    const int value = WholeNumber(s.Text(1), "a value");
    const std::string& field = s.Text(0);
    // The pattern admits four field names, so the final branch handles drawAwardCount without
    // comparing the name.
    if (field == "leve")
        player.leve = value;
    else if (field == "firstLogin")
        player.firstLogin = value;
    else if (field == "count")
        player.count = value;
    else
        player.drawAwardCount = value;
    SavePlayer(data);
}

void PlayerCats(ScriptContext&, const ParsedStep& s) {
    Parlor::DataService& data = StartedData();
    Parlor::Game* game = Parlor::Game::instance();
    // Without a game config the grid counts as having 0 cells, and a list with any cat in it is
    // refused.
    const int cells = game->gameConfig() ? game->gameConfig()->config().maxCount : 0;
    std::vector<std::shared_ptr<Parlor::Entity>> cats;
    std::string_view rest = s.Text(1);
    // Takes one level per pass, up to the next comma. For "3,5" the first pass reads "3" and
    // leaves "5"; the second finds no comma, reads "5" and leaves nothing. An empty item, as in
    // "3,,5", fails in WholeNumber, while a trailing comma simply ends the list.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string level(rest.substr(0, comma));
        auto cat = game->storeService()->GetEntity(WholeNumber(level, "a cat level"));
        if (!cat) throw StepError("the catalogue has no cat of level " + level);
        // The size before the push is the cat's cell, so cells are filled from 0 without gaps, in
        // the order of the list.
        cat->gridId = static_cast<std::int32_t>(cats.size());
        cats.push_back(std::move(cat));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (static_cast<int>(cats.size()) > cells)
        throw StepError("the grid has " + std::to_string(cells) + " cells, not " +
                        std::to_string(cats.size()));
    // The record is changed only from here on, after the levels and the number of cats have been
    // checked, so a failing step keeps the old cat list.
    Parlor::PlayerData& player = *data.playerData();
    player.entityList = std::move(cats);
    player.exhibitionCat = nullptr; // the walking cat must be one of the cats
    SavePlayer(data);
}

void PlayerWalk(ScriptContext&, const ParsedStep& s) {
    Parlor::DataService& data = StartedData();
    Parlor::PlayerData& player = *data.playerData();
    if (s.Text(1) == "none") {
        player.exhibitionCat = nullptr;
    } else {
        const int cell = WholeNumber(s.Text(1), "a cell");
        std::shared_ptr<Parlor::Entity> walking;
        // The loop runs to the end of the list, so if two cats had the same cell, the later one
        // would be chosen. Null entries are skipped.
        for (const auto& cat : player.entityList)
            if (cat && cat->gridId == cell) walking = cat;
        if (!walking) throw StepError("no cat in cell " + s.Text(1));
        // The walking cat shares its object with the entry in entityList; it is not a copy, so a
        // change to one shows in the other.
        player.exhibitionCat = std::move(walking);
    }
    SavePlayer(data);
}

// Fixed words in a pattern fill an argument position too: in `player cats 3,5`, Text(0) is "cats"
// and Text(1) is "3,5". Names listed more than once differ in their patterns, and the lambdas turn
// the matched form into the flags and positions that Toast and Video expect.
std::vector<StepDef> Steps() {
    return {
        {"money-init", "", MoneyInit},
        {"task", "WORD:kind [INT:times]", Task},
        {"task-claim", "WORD:id [double]", TaskClaim},
        {"walk", "NUMBER:metres", Walk},
        {"merged", "INT:level", Merged},
        {"produce", "[INT:cycles]", Produce},
        {"toast", "STRING:text flip", [](ScriptContext& c, const ParsedStep& s) { Toast(c, s, true); }},
        {"toast", "STRING:text [NUMBER:seconds] [flip]",
         [](ScriptContext& c, const ParsedStep& s) { Toast(c, s, s.Has(2)); }},
        {"video", "WORD:ad overlay [WORD:event]",
         [](ScriptContext& c, const ParsedStep& s) { Video(c, s, true, 2); }},
        {"video", "WORD:ad [WORD:event]",
         [](ScriptContext& c, const ParsedStep& s) { Video(c, s, false, 1); }},
        {"expect-video", "WORD:ad show|fail|reward|hide INT:count", ExpectVideo},
        {"adsite", "WORD:site", AdSite},
        {"view", "WORD:kind", View},
        {"view-off", "WORD:kind", ViewOff},
        {"open", "WORD:id", Open},
        {"tip", "STRING:text", Tip},
        {"player", "cats WORD:levels", PlayerCats},
        {"player", "walk WORD:cell|none", PlayerWalk},
        {"player", "leve|firstLogin|count|drawAwardCount WORD:value", PlayerField},
    };
}

} // namespace

void ResetGameSteps() { Videos().clear(); }

void RegisterGameSteps(StepTable& table) {
    // Steps() builds a new vector on each call, so moving the definitions out takes nothing from
    // another table.
    for (auto& def : Steps()) table.Add(std::move(def));
}

void RegisterGameSteps() {
    // Host::Run calls this at the start of each run; the flag keeps a second run in the same
    // process from adding the steps to the global table twice.
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& def : Steps()) RegisterStep(std::move(def));
    });
}

} // namespace host
