/*
 * Keeps one task list that is fed from the save file, the server's state answer and the counted
 * game events. The constructor loads the save and then requests the state, whose answer Join
 * merges into the loaded list; Init must follow once a shared pointer owns the object, because the
 * subscription needs that owner. FulfilTask raises progress, and AcceptingAward claims a finished
 * task and marks it when the answer arrives. Both save after their change. Request callbacks hold
 * a weak copy of `alive_` and test it before they use the system.
 */
#include "game/money/TaskSystem.h"

#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/money/Events.h"
#include "game/money/GameClient.h"
#include "sdk/net/GameNet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

namespace MoneySystem {

namespace {

using engine::json::Names;

// Without a current Runtime there is no clock to ask, and a default DateTime stands in.
engine::DateTime LocalNow() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->GetClock().Now() : engine::DateTime();
}

// The whole text as a decimal int32, or nothing.
std::optional<std::int32_t> DecimalId(const std::string& text) {
    // from_chars stops at the first character that is no digit, so the end pointer must be
    // compared too: "7" gives 7, while "7a", " 7" and "+7" are refused. A number beyond int32 is
    // reported through `ec`.
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The built-in task row of that id, or null.
const Parlor::TaskInfo* BuiltinRow(std::int32_t id) {
    Parlor::Game* game = Parlor::Game::instance();
    if (!game || !game->gameConfig()) return nullptr;
    for (const auto& row : game->gameConfig()->taskInfoList())
        if (row && row->id == id) return row.get();
    return nullptr;
}

nlohmann::json AwardJson(const Award& a) {
    return {{"id", a.id},         {"awardType", a.awardType}, {"currency", a.currency},
            {"amount", a.amount}, {"extra", a.extra},         {"amountType", a.amountType},
            {"ac", a.ac}};
}

// An absent `multiple` is written as JSON null, so the log shows it apart from an empty text.
nlohmann::json TaskJson(const Task& t) {
    return {{"taskType", static_cast<int>(t.taskType)},
            {"id", t.id},
            {"describe", t.describe},
            {"current", t.current},
            {"taget", t.taget},
            {"award", AwardJson(t.award)},
            {"taked", t.taked},
            {"multiple", t.multiple ? nlohmann::json(*t.multiple) : nlohmann::json()}};
}

nlohmann::json RecordJson(const TackConfig& r) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : r.tasksList)
        if (t) list.push_back(TaskJson(*t));
    return {{"time", r.time.ToString("yyyy-MM-dd HH:mm:ss")}, {"day", r.day}, {"tasksList", std::move(list)}};
}

std::string Dump(const nlohmann::json& j) {
    // The replace handler matters because dump by default throws on text that is not valid UTF-8;
    // here a bad byte only alters the log line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

TaskSystem::TaskSystem() {
    // Loading must come first: the answer is joined into `tasks`, and a later load would overwrite
    // what was joined.
    Load();
    FetchState();
}

void TaskSystem::Init(const std::optional<std::string>&) {
    // weak_from_this is still empty while the constructor runs, which is why the subscription is
    // made here and not there.
    std::shared_ptr<TaskSystem> self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("TaskSystem: not owned by a shared pointer; message 137 is not subscribed");
        return;
    }
    MessageDispacher::Instance().AddNotification(LanternEvent::FulfilTask,
                                                 DelMessageHandle::Of(self, &TaskSystem::FulfilTask));
}

void TaskSystem::Load() {
    if (std::shared_ptr<TackConfig> loaded = Utility::Load<TackConfig>(kSaveName)) {
        // One null entry rejects the whole record, since the searches in Join and FulfilTask
        // dereference list entries without a test.
        if (std::ranges::none_of(loaded->tasksList, [](const auto& t) { return !t; })) {
            tasks = std::move(*loaded);
            return;
        }
        Utility::SetAside(kSaveName, "a null task in the list");
    }
    tasks = TackConfig{};
    tasks.time = LocalNow();
}

void TaskSystem::FetchState() {
    // This runs from the constructor, where weak_from_this gives nothing yet; the separate token
    // tells the callback whether `this` still exists.
    std::weak_ptr<int> alive = alive_;
    GameClient::FetchGameInfo(kGameCode, [this, alive](bool success, const std::optional<std::string>&,
                                                       const std::optional<std::string>&,
                                                       std::shared_ptr<QM::GameData> data) {
        if (!alive.expired()) OnState(success, data);
    });
}

void TaskSystem::OnState(bool success, const std::shared_ptr<QM::GameData>& data) {
    if (!success) return;
    const nlohmann::json record =
        data && data->extensions ? data->extensions->GameTaskNewPlayer__task : nlohmann::json();
    engine::Log::Error("任务配置");
    engine::Log::Error(Dump(record));
    Join(record);
}

void TaskSystem::Join(const nlohmann::json& record) {
    const nlohmann::json* events = engine::json::FindMember(record, "events", Names::IgnoreCase);
    if (!events || !events->is_array() || events->empty() || events->front().is_null()) {
        engine::Log::Warning(
            "TaskSystem: the state answer holds no task event; the task list stays as it is");
        return;
    }
    // Both the event and the box award are read before `tasks` is touched, so a FieldError from
    // either leaves day and list unchanged.
    Events event;
    std::optional<Award> boxAward;
    try {
        engine::json::ReadJson(events->front(), event, Names::IgnoreCase, "events[0]");
        const nlohmann::json* boxes = engine::json::FindMember(record, "boxAwards", Names::IgnoreCase);
        if (boxes && boxes->is_array() && boxes->size() >= 2 && !(*boxes)[1].is_null()) {
            Award award;
            engine::json::ReadJson((*boxes)[1], award, Names::IgnoreCase, "boxAwards[1]");
            boxAward = std::move(award);
        }
    } catch (const engine::json::FieldError& e) {
        engine::Log::Error(std::string("TaskSystem: unreadable task state, the task list stays as it is: ") +
                           e.what());
        return;
    }

    tasks.day = event.day;
    const std::size_t count = event.eventAward.size();
    for (std::size_t a = 0; a < count; ++a) {
        const EventAward& entry = event.eventAward[a];
        const std::optional<std::int32_t> id = DecimalId(entry.id);
        if (!id) {
            engine::Log::Warning("TaskSystem: task id \"" + entry.id + "\" is not a decimal number; skipped");
            continue;
        }
        // A match keeps its progress, text and award from the saved list; only `taked` is updated
        // at the end of the loop.
        auto it = std::ranges::find_if(tasks.tasksList, [&](const auto& t) { return t->id == *id; });
        if (it == tasks.tasksList.end()) {
            const Parlor::TaskInfo* row = BuiltinRow(*id);
            if (!row) {
                engine::Log::Warning("TaskSystem: no built-in task " + std::to_string(*id) + "; skipped");
                continue;
            }
            auto task = std::make_shared<Task>();
            task->id = *id;
            task->taskType = static_cast<TaskType>(*id);
            task->describe = row->describe;
            task->taget = row->taget;
            // The position in the answer decides, not the position in the list: of 7 entries, a =
            // 6 is the last one even when earlier entries were skipped.
            if (a + 1 == count) {
                // The last task pays the box award and offers no doubled claim.
                task->award = boxAward ? *boxAward : entry.award;
            } else {
                task->award = entry.award;
                task->multiple = entry.multiple;
            }
            tasks.tasksList.push_back(task);
            // push_back may move the vector's storage and invalidate `it`, so the iterator is
            // taken again before `taked` is written through it.
            it = std::prev(tasks.tasksList.end());
        }
        (*it)->taked = entry.taked;
    }
}

void TaskSystem::FulfilTask(Notification& notification) {
    const TaskType* kind = notification.GetItemAs<TaskType>("TaskType");
    if (!kind || tasks.tasksList.empty()) return;
    auto it = std::ranges::find_if(tasks.tasksList, [&](const auto& t) { return t->taskType == *kind; });
    if (it == tasks.tasksList.end()) return;
    const std::shared_ptr<Task> task = *it; // the nested delivery below must not lose it
    // A finished task ignores further events, so it reaches its target, and sends the messages
    // below, just once. This also ends the nesting when the `All` task itself finishes and
    // announces `All` again.
    if (task->current >= task->taget) return;
    ++task->current;
    // Progress is written before the messages go out, so their handlers run with the step already
    // saved.
    Save();
    if (task->current != task->taget) return;

    Notification halo(LanternEvent::InitTask);
    halo.SetInt("TY", 1);
    halo.Send();
    // This message comes back into FulfilTask and counts one step on the `All` task. For example,
    // a task at 2 of 3 goes to 3, is saved, and then moves the `All` task from 0 to 1.
    Notification all(LanternEvent::FulfilTask);
    all.SetItem("TaskType", TaskType::All);
    all.Send();
}

void TaskSystem::AcceptingAward(const std::shared_ptr<Task>& task, AwardCallback callback, bool stimulate) {
    if (!task || task->current < task->taget || task->taked == 1) return;
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    if (stimulate) extends->doubleAward = "1";
    extends->eventId = std::to_string(task->id);
    extends->day = std::to_string(tasks.day);

    std::weak_ptr<int> alive = alive_;
    GameClient::FetchGameAward(
        kGameCode,
        [this, alive, task, callback = std::move(callback)](
            bool success, const std::optional<std::string>& code, const std::optional<std::string>& msg,
            std::shared_ptr<QM::GameData> data) {
            // This test must stay first, because the lines after it reach `tasks` and Save through
            // `this`.
            if (alive.expired()) return;
            if (!success) {
                engine::Log::Warning("TaskSystem: claim of task " + std::to_string(task->id) +
                                     " failed: " + code.value_or("") + " " + msg.value_or(""));
                return;
            }
            // Marking and saving come before the callback, so the caller's code already finds the
            // task claimed.
            task->taked = 1;
            engine::Log::Info("TaskSystem: task claimed " + Dump(TaskJson(*task)));
            engine::Log::Info("TaskSystem: tasks " + Dump(RecordJson(tasks)));
            Save();
            if (callback) callback(true, std::move(data));
        },
        extends);
}

void TaskSystem::Save() const { Utility::Save(tasks, kSaveName); }

} // namespace MoneySystem
