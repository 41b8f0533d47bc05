/*
 * Flies a reward icon under a scripted random source and checks where it is, how it looks and how
 * often it reports a landing. The fixture puts an image and the item on one object; a test starts
 * a flight, moves time on with Step and compares the transform and the colour. The callback from
 * Count() tallies landings, which separates a flight that landed once from one that was replaced
 * or landed twice.
 */
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Sprite.h"
#include "engine/ui/Image.h"
#include "game/fx/RewardConllectItem.h"
#include "game/money/MoneyServerTest.h"

#include <cmath>
#include <memory>

namespace {

using SDKWrapper::RewardConllectItem;

class RewardConllectItemTest : public testing_support::RuntimeFixture {
  protected:
    RewardConllectItemTest() {
        // The floats are the burst offset of PlayRandom: (1, 2) + (10, -20) gives the (11, -18)
        // expected below. The int is the midpoint shift that Play draws.
        random->floats = {10, -20};
        random->ints = {-1};
        // The source is set through a static call and so outlives this fixture unless TearDown
        // resets it.
        engine::Random::SetSource(random);
        obj = rt().GetScene().CreateObject("Icon");
        picture = obj->Add<engine::Image>();
        // Transparent white is the template colour; a new flight has to return to this alpha of 0.
        picture->SetColor({1, 1, 1, 0});
        item = obj->Add<RewardConllectItem>();
        item->image = picture;
        sprite->path = "icon_ziyuan_1";
        sprite->size = {64, 48};
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        RuntimeFixture::TearDown();
    }
    engine::Vec3 At() const { return obj->Transform().Position(); }
    static bool Near(engine::Vec3 a, engine::Vec3 b, float eps = 1e-3f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }
    // The callback captures the fixture, so it must not be called after the test has ended.
    RewardConllectItem::Landed Count() {
        return [this](RewardConllectItem& landed) {
            EXPECT_EQ(&landed, item);
            ++landings;
        };
    }

    std::shared_ptr<money_test::ScriptedRandom> random = std::make_shared<money_test::ScriptedRandom>();
    std::shared_ptr<engine::Sprite> sprite = std::make_shared<engine::Sprite>();
    engine::SceneObject* obj = nullptr;
    engine::Image* picture = nullptr;
    RewardConllectItem* item = nullptr;
    int landings = 0;
    const engine::Vec3 from{1, 2, -100};
    const engine::Vec3 to{-3, 5, -100};
};

TEST_F(RewardConllectItemTest, PlayRandomBurstsRestsAndLandsAfterItsDelay) {
    item->PlayRandom(sprite, from, to, 0.1f, Count());
    EXPECT_EQ(picture->sprite, sprite);
    EXPECT_TRUE(Near(At(), from));
    Step(0.1);
    EXPECT_TRUE(Near(At(), from));
    Step(0.2);
    EXPECT_EQ(picture->GetColor(), engine::Color::White());
    EXPECT_TRUE(Near(At(), {11, -18, -100}, 0.01f));
    Step(0.2);
    EXPECT_TRUE(Near(At(), {11, -18, -100}, 0.01f));
    EXPECT_EQ(landings, 0);
    // This ends at 0.1 + 0.2 + 0.2 + 0.52 = 1.02 s, a little past the landing, so frame rounding
    // cannot hide it.
    Step(0.52);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(Near(At(), to));
    Step(1);
    EXPECT_EQ(landings, 1);
}

TEST_F(RewardConllectItemTest, ANewFlightReplacesTheRunningOneAndStartsFromTheTemplateColour) {
    item->PlayRandom(sprite, from, to, 0, Count());
    Step(0.5);
    item->PlayRandom(sprite, to, from, 0, Count());
    EXPECT_FLOAT_EQ(picture->GetColor().a, 0);
    Step(0.8);
    // By now 1.3 s have passed since the first call, longer than a whole flight, so zero landings
    // shows that the replaced flight dropped its callback.
    EXPECT_EQ(landings, 0);
    Step(0.2);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(Near(At(), from));
}

TEST_F(RewardConllectItemTest, PlaySingleShrinksAndFadesOnTheWay) {
    item->PlaySingle(sprite, from, to, 5, Count());
    EXPECT_EQ(picture->overrideSprite, sprite);
    EXPECT_EQ(obj->Transform().SizeDelta(), engine::Vec2(64, 48));
    Step(0.5);
    EXPECT_FLOAT_EQ(obj->Transform().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(picture->GetColor().a, 0);
    Step(0.52);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(Near(At(), to));
    EXPECT_NEAR(obj->Transform().LocalScale().x, 0.2f, 1e-4f);
    EXPECT_EQ(picture->GetColor(), engine::Color::Clear());
}

TEST_F(RewardConllectItemTest, PlayGoesThroughTheShiftedMidpointInTenSeconds) {
    obj->SetActive(false);
    const engine::Vec3 a{0, 0, -100}, b{4, 0, -100};
    item->Play(a, b, 1, Count());
    EXPECT_TRUE(obj->ActiveSelf());
    // Midpoint (2 - 1, 0): segments of 1 and 3, so the turn comes at 2.5 s of the 10.
    Step(1 + 2.5);
    EXPECT_TRUE(Near(At(), {1, 0, -100}, 0.02f));
    // 3.5 + 7.52 = 11.02 s, just beyond the delay of 1 s plus the 10 s of travel.
    Step(7.52);
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(Near(At(), b));
}

} // namespace
