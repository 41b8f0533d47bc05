#pragma once
// The reward system of the new-player task list, server game "GameTaskNewPlayer__task". The server says
// which tasks are offered, what each pays and whether it was claimed; the built-in task rows give each
// task its text and target; progress is counted here from message 137 (FulfilTask) and kept with the
// list in the save file "tasks"; a finished task's award is claimed from the server, doubled on request.
//
// - Construction loads "tasks" (missing or unreadable: a new record dated now, local time, day 0, no
//   tasks; nothing written yet) and asks the server game's state. Each successful answer joins the
//   server's tasks into the list: the first task event gives `day`; a task id not in the list yet adds a
//   task with the built-in text and target, its own award and multiplier, except the event's last entry,
//   which takes the second box award and no multiplier (its own award when there is no second box
//   award); every listed task's `taked` follows the server. Nothing else of a known task changes, and
//   tasks the server no longer lists stay. An answer without a task event changes nothing; an id that is
//   not a decimal number, or has no built-in row, is skipped with a log line. The join saves nothing.
// - Init subscribes FulfilTask to message 137 (once, however often it is called). The system must be
//   owned by a std::shared_ptr; the bus holds it weakly.
// - FulfilTask counts one step of the first task of the message's kind, up to its target, and saves.
//   A task reaching its target sends 144 ("TY" 1) and then 137 with `All`, both inside this delivery.
// - AcceptingAward claims a finished, unclaimed task (extensions `eventId` = its id, `day` = the list's
//   day, `doubleAward` "1" only when doubled); on success the task is marked claimed, the list saved and
//   the callback, if any, called with (true, the answer). A guarded, failed or impossible claim (no game
//   client: "GameNet Not Instantiate") changes nothing and calls nothing back.
// Main thread only.
#include "game/money/BaseSystem.h"
#include "game/money/TackConfig.h"
#include "sdk/net/game/GameData.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Notification;

namespace MoneySystem {

class TaskSystem : public BaseSystem, public std::enable_shared_from_this<TaskSystem> {
  public:
    using AwardCallback = std::function<void(bool success, std::shared_ptr<QM::GameData> data)>;

    static constexpr const char* kGameCode = "GameTaskNewPlayer__task";
    static constexpr const char* kSaveName = "tasks";

    TaskSystem();
    TaskSystem(const TaskSystem&) = delete;
    TaskSystem& operator=(const TaskSystem&) = delete;

    void Init(const std::optional<std::string>& json) override;

    // The handler of message 137; payload "TaskType", a boxed TaskType.
    void FulfilTask(Notification& notification);

    // `task` should be one of `tasks.tasksList`; the claim marks that very object.
    void AcceptingAward(const std::shared_ptr<Task>& task, AwardCallback callback, bool stimulate);

    // The live list; the screens read `tasks.tasksList`.
    TackConfig tasks;

  private:
    void Load();
    void FetchState();
    void OnState(bool success, const std::shared_ptr<QM::GameData>& data);
    void Join(const nlohmann::json& record);
    void Save() const;

    // Outlived by nothing that calls back: request callbacks check it before touching the system.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace MoneySystem
