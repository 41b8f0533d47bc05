#pragma once
// The quiz panel (EnumUI 8, template "Common/StrategyPanel"): the current city's two-choice questions one
// after the other, in configuration order, starting at the first unanswered one. The right answer goes on
// a random one of the two buttons (the engine's random source, even chance); `btnCorrect` and
// `btnMistake` are only positions. Opened with an empty argument array; the arguments are not read.
//
// Each answer marks its item answered in the player record (not saved here: the flag reaches the file
// with the next save of the record), is announced with message 108 ("Tips", "TipsTY" 1 right / 2 wrong,
// "Bonus" 1), which the main screen turns into a reward claim, and is reported to the task list (137,
// kind answer). A streak of right answers drives `SuccessionCount` and the scroll bar's size only.
//
// A feed that finds every question answered sends 108 with "景点攻略已完成，请开启下一景点" and closes at
// once. After the last answer the question stays on screen; the next tap sends 108 with TipsTY 3 and
// closes. A feed that shows a question shows the native ad view of the kind StrategyPanel; it is
// dismissed whenever the panel's object is disabled.
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIPanel.h"
#include "game/data/StrategyItem.h"

#include "engine/core/Object.h"

#include <memory>
#include <string_view>

namespace engine {
class ComponentRegistry;
class SceneObject;
class Scrollbar;
class Text;
} // namespace engine

namespace Parlor {

class StrategyPanel : public UIPanel {
    ENGINE_COMPONENT(StrategyPanel)
  public:
    static constexpr std::string_view kNextSound = "music/攻略下一题音效";
    static constexpr std::string_view kRight = "恭喜答对了";
    static constexpr std::string_view kAllRight = "全部通过啦！！！！！";
    static constexpr std::string_view kWrong = "答错咯！！！！！重置连对！！";
    static constexpr std::string_view kFinished = "完成答题！！！！！";
    static constexpr std::string_view kCityDone = "景点攻略已完成，请开启下一景点";
    static constexpr std::string_view kNoStreak = "?";

    // Template objects.
    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::Text> TextSubtitle;
    engine::Ref<engine::Text> topicText;
    engine::Ref<engine::Text> RedText;
    engine::Ref<engine::Text> SuccessionCount;
    engine::Ref<engine::Scrollbar> scrollbar;
    engine::Ref<engine::SceneObject> btnCorrect;
    engine::Ref<engine::SceneObject> btnMistake;
    engine::Ref<engine::Text> correctText;
    engine::Ref<engine::Text> mistakeText;

    // Whichever of the two buttons carries the right answer of the question on display.
    engine::Ref<engine::SceneObject> correctButtonObject;
    std::shared_ptr<StrategyItem> CurrentStrategy;
    // Index of the question on display; equal to `count` once all are answered.
    int currentIndex = 0;
    // Questions of the current city.
    int count = 0;
    // Streak minus one: -1 is no streak.
    int evenFor = -1;

    void OnLoadData(const ObjectArgs& args) override;
    // Shows question `index` of the current city (number, text, both answers, counters) and returns it;
    // null (nothing changed) for an index outside the list.
    std::shared_ptr<StrategyItem> SetStrategy(int index);
    // A tap on either answer button.
    void OnAnswer(engine::SceneObject* go);
    void OnClose();

    // Registers "Parlor::StrategyPanel" with the template loader: the UIPanel settings and every
    // template object above as a reference of its own name.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void SetStreak();
};

} // namespace Parlor
