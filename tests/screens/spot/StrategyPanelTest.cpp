// The quiz panel on its real template: resuming at the first unanswered question, the streak over right
// and wrong answers with the messages each answer sends, the tap after the last answer, cities whose quiz
// is done, flags that stay out of the save file, and where the right answer goes (seeded).
#include "screens/spot/SpotTestBase.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "game/data/PlayerData.h"
#include "game/money/TaskType.h"
#include "screens/spot/StrategyPanel.h"
#include "support/PointerHelpers.h"

#include <memory>
#include <string>
#include <vector>

namespace spot_test {
namespace {

using Parlor::StrategyPanel;

constexpr const char* kAdView = "答题_原生";

class StrategyPanelTest : public SpotTestBase {
  protected:
    void SetUp() override {
        SpotTestBase::SetUp();
        engine::Random::SetSource(std::make_shared<engine::SeededRandom>(20240520));
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        SpotTestBase::TearDown();
    }

    StrategyPanel* OpenQuiz() { return dynamic_cast<StrategyPanel*>(Open(EnumUI::StrategyPanel)); }
    std::vector<std::shared_ptr<Parlor::StrategyItem>>& Items() { return pd().currentMap->strategyList; }
    void Answered(std::size_t n) {
        for (std::size_t i = 0; i < Items().size(); ++i) Items()[i]->isComplete = i < n;
    }
    // Taps the button that shows the right (or the wrong) answer of question `index`.
    bool Answer(std::size_t index, bool right) {
        const Parlor::StrategyItem& item = *Items()[index];
        const std::string wanted = right ? item.correct : item.mistake;
        const bool first = TextOf("StrategyPanel/btnCorrect/correctText") == wanted;
        EXPECT_TRUE(first || TextOf("StrategyPanel/btnMistake/mistakeText") == wanted);
        return testing_support::Tap(
            rt(), PopupPath(first ? "StrategyPanel/btnCorrect" : "StrategyPanel/btnMistake"));
    }
    static float Size(const StrategyPanel& panel) { return panel.scrollbar->size; }
};

TEST_F(StrategyPanelTest, OpensAtTheFirstUnansweredQuestionWithoutAStreakEveryTime) {
    Answered(2);
    StrategyPanel* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(TextOf("StrategyPanel/TextSubtitle"), "第3/5题");
    EXPECT_EQ(TextOf("StrategyPanel/RedText"), "(3/5)");
    EXPECT_EQ(TextOf("StrategyPanel/topicText"), "3、" + Items()[2]->problems);
    EXPECT_EQ(TextOf("StrategyPanel/SuccessionCount"), "?");
    EXPECT_EQ(Size(*quiz), 0);
    EXPECT_EQ(quiz->CurrentStrategy, Items()[2]);
    EXPECT_EQ(AdShows(kAdView), 1u);

    ASSERT_TRUE(Answer(2, true));
    EXPECT_EQ(TextOf("StrategyPanel/SuccessionCount"), "1");
    ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("StrategyPanel/btnClose")));
    EXPECT_FALSE(IsOpen(EnumUI::StrategyPanel));
    EXPECT_EQ(Tracks("攻略_关闭"), 1u);
    EXPECT_EQ(AdDismisses(kAdView), 1u);

    // The pooled panel starts over from the record: question 4, no streak.
    EXPECT_EQ(OpenQuiz(), quiz);
    EXPECT_EQ(TextOf("StrategyPanel/TextSubtitle"), "第4/5题");
    EXPECT_EQ(TextOf("StrategyPanel/SuccessionCount"), "?");
    EXPECT_EQ(Size(*quiz), 0);
    EXPECT_EQ(AdShows(kAdView), 2u);
}

TEST_F(StrategyPanelTest, AnswersDriveTheStreakAndEachSendsItsTipAndATaskStep) {
    struct Turn {
        bool right;
        std::string tips;
        int kind;
        std::string subtitle, streak;
        float size;
        bool sound;
    };
    const std::vector<Turn> steps = {
        {true, "恭喜答对了", 1, "第2/5题", "1", 0.2f, true},
        {true, "恭喜答对了", 1, "第3/5题", "2", 0.4f, true},
        {true, "恭喜答对了", 1, "第4/5题", "3", 0.6f, true},
        {false, "答错咯！！！！！重置连对！！", 2, "第5/5题", "?", 0.0f, false},
        // The last question stays on screen.
        {true, "全部通过啦！！！！！", 1, "第5/5题", "1", 0.2f, false},
    };
    StrategyPanel* quiz = OpenQuiz();
    ASSERT_NE(quiz, nullptr);
    Record({LanternEvent::ShowTips, LanternEvent::FulfilTask});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Turn& s = steps[i];
        SCOPED_TRACE("answer " + std::to_string(i + 1));
        sent.clear();
        Step(1); // the last question's sound has ended
        ASSERT_TRUE(Answer(i, s.right));
        ASSERT_EQ(SentIds(), (std::vector<int>{LanternEvent::ShowTips, LanternEvent::FulfilTask}));
        EXPECT_EQ(sent[0].GetString("Tips"), s.tips);
        EXPECT_EQ(sent[0].GetInt("TipsTY"), s.kind);
        EXPECT_EQ(sent[0].GetFloat("Bonus"), 1.0f);
        const auto* task = sent[1].GetItemAs<MoneySystem::TaskType>("TaskType");
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(*task, MoneySystem::TaskType::answer);
        EXPECT_EQ(TextOf("StrategyPanel/TextSubtitle"), s.subtitle);
        EXPECT_EQ(TextOf("StrategyPanel/SuccessionCount"), s.streak);
        EXPECT_FLOAT_EQ(Size(*quiz), s.size);
        EXPECT_EQ(Playing(StrategyPanel::kNextSound), s.sound ? 1u : 0u);
        EXPECT_TRUE(Items()[i]->isComplete);
        EXPECT_TRUE(IsOpen(EnumUI::StrategyPanel));
    }

    // A tap after the last answer: finished, nothing marked, no task step, closed.
    sent.clear();
    ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("StrategyPanel/btnMistake")));
    ASSERT_EQ(SentIds(), std::vector<int>{LanternEvent::ShowTips});
    EXPECT_EQ(sent[0].GetString("Tips"), "完成答题！！！！！");
    EXPECT_EQ(sent[0].GetInt("TipsTY"), 3);
    EXPECT_EQ(sent[0].GetFloat("Bonus"), 0.0f);
    EXPECT_FALSE(IsOpen(EnumUI::StrategyPanel));
    EXPECT_EQ(Tracks("攻略_答题"), 6u);

    // The flags are in the record only: the quiz itself does not save it.
    const auto saved = Utility::Load<Parlor::PlayerData>("PlayerData");
    ASSERT_TRUE(saved && saved->currentMap);
    for (const auto& item : saved->currentMap->strategyList) EXPECT_FALSE(item->isComplete);
}

TEST_F(StrategyPanelTest, ACityWithoutOpenQuestionsClosesAtOnceWithNoAdView) {
    struct Case {
        std::string what;
        int city;
    };
    const std::vector<Case> cases = {{"all answered", 2}, {"no questions", 8}};
    Record({LanternEvent::ShowTips, LanternEvent::FulfilTask});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceInCity(c.city, 0, 0);
        Answered(Items().size());
        sent.clear();
        java->Sim().Recorder().Clear();
        OpenQuiz();
        ASSERT_EQ(SentIds(), std::vector<int>{LanternEvent::ShowTips});
        EXPECT_EQ(sent[0].GetString("Tips"), "景点攻略已完成，请开启下一景点");
        EXPECT_EQ(sent[0].GetInt("TipsTY"), 0);
        EXPECT_FALSE(IsOpen(EnumUI::StrategyPanel));
        EXPECT_EQ(AdShows(kAdView), 0u);
    }
}

TEST_F(StrategyPanelTest, TheRightAnswerLiesOnEachButtonAboutHalfTheTime) {
    constexpr int kOpenings = 400;
    int first = 0;
    for (int i = 0; i < kOpenings; ++i) {
        Answered(static_cast<std::size_t>(i % 5));
        StrategyPanel* quiz = OpenQuiz();
        ASSERT_NE(quiz, nullptr);
        const Parlor::StrategyItem& item = *quiz->CurrentStrategy;
        const bool onFirst = quiz->correctButtonObject.Get() == quiz->btnCorrect.Get();
        ASSERT_TRUE(onFirst || quiz->correctButtonObject.Get() == quiz->btnMistake.Get());
        // The right answer is written on the button that counts as right, the wrong one on the other.
        EXPECT_EQ(quiz->correctText->text, onFirst ? item.correct : item.mistake);
        EXPECT_EQ(quiz->mistakeText->text, onFirst ? item.mistake : item.correct);
        if (onFirst) ++first;
        quiz->Close(false);
    }
    EXPECT_GT(first, kOpenings * 2 / 5);
    EXPECT_LT(first, kOpenings * 3 / 5);
}

} // namespace
} // namespace spot_test
