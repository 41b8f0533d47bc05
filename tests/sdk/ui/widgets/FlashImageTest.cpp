// The flashing image: the sprite cycle and its timing, a restart, Stop, an empty sprite list and a
// destroyed image.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "sdk/ui/widgets/FlashImage.h"

#include <memory>
#include <string>

namespace {

using QM::FlashImage;

engine::SpritePtr MakeSprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->path = "test/" + name;
    s->name = name;
    return s;
}

class FlashImageTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        engine::SceneObject* canvas = rt().GetScene().CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
        engine::SceneObject* go = rt().GetScene().CreateObject("Lights", canvas);
        image = go->Add<engine::Image>();
        image->sprite = own;
        flash = go->Add<FlashImage>();
        flash->sprites = {MakeSprite("a"), MakeSprite("b"), MakeSprite("c")};
    }

    // The name of the sprite the image shows.
    std::string Shown() const { return image->activeSprite() ? image->activeSprite()->name : "none"; }

    engine::SpritePtr own = MakeSprite("own");
    engine::Image* image = nullptr;
    FlashImage* flash = nullptr;
};

TEST_F(FlashImageTest, CyclesTheSpritesOneEveryDurationEndlessly) {
    ASSERT_EQ(flash->image, image); // found when created
    flash->Play(0.2f);
    Step(0.1);
    EXPECT_EQ(Shown(), "own"); // its own sprite until the first step
    for (const char* expected : {"a", "b", "c", "a", "b", "c", "a"}) {
        Step(0.2); // 0.3, 0.5, 0.7, ... s
        EXPECT_EQ(Shown(), expected);
    }
    EXPECT_EQ(image->sprite, own);
}

TEST_F(FlashImageTest, PlayAgainRestartsAtTheFirstSprite) {
    flash->Play(0.2f);
    Step(0.5); // "b"
    ASSERT_EQ(Shown(), "b");
    flash->Play(0.3f);
    EXPECT_FLOAT_EQ(flash->duration, 0.3f);
    Step(0.2);
    EXPECT_EQ(Shown(), "b"); // the old cycle is gone, the new one has not stepped yet
    Step(0.2);               // 0.4 s into the new cycle
    EXPECT_EQ(Shown(), "a");
    Step(0.3);
    EXPECT_EQ(Shown(), "b");
}

TEST_F(FlashImageTest, StopKeepsTheLastSprite) {
    flash->Play(0.2f);
    Step(0.5);
    flash->Stop();
    Step(1);
    EXPECT_EQ(Shown(), "b");
    EXPECT_EQ(flash->timer, nullptr);
}

TEST_F(FlashImageTest, WithoutSpritesPlayOnlyStopsARunningCycle) {
    flash->Play(0.2f);
    Step(0.3);
    ASSERT_EQ(Shown(), "a");
    flash->sprites.clear();
    flash->Play(0.2f);
    EXPECT_EQ(flash->timer, nullptr);
    Step(1);
    EXPECT_EQ(Shown(), "a");
}

TEST_F(FlashImageTest, DestroyedWhilePlayingItsTimerStops) {
    flash->Play(0.2f);
    std::weak_ptr<QM::Timer> timer = flash->timer;
    rt().GetScene().Destroy(&flash->Owner());
    image = nullptr;
    flash = nullptr;
    Step(1);
    EXPECT_TRUE(timer.expired());
}

} // namespace
