// The scene-control effects: stars that appear one after the other (restarted by the down-arrow key) and
// the chooser that replaces the tagged effect objects with the chosen background and star effects.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/io/TemplateLoader.h"
#include "engine/ui/input/InputDriver.h"
#include "host/HostScene.h"
#include "screens/fx/starFxController.h"
#include "screens/fx/vfxController.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::RuntimeFixture;

class StarEffectsTest : public RuntimeFixture {
  protected:
    void SetUp() override { host::RegisterHostComponents(); }

    // A copy of the test-data template `name` as a root of the scene.
    engine::SceneObject* Place(const std::string& name) {
        std::ifstream in(std::string(LC_TEST_DATA_DIR) + "/" + name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        engine::Scene& scene = rt().GetScene();
        engine::TemplateLoader loader(scene, rt().GetResources(), rt().GetResources().Registry(), name);
        engine::SceneObject* prototype = loader.Build(nlohmann::json::parse(text.str()));
        if (!prototype) throw std::runtime_error(name + " did not build");
        engine::SceneObject* copy = scene.Clone(*prototype, nullptr);
        scene.Destroy(prototype);
        return copy;
    }

    // Which of the three stars show, as "010".
    std::string Shown() const {
        std::string out;
        for (const char* star : {"Star0", "Star1", "Star2"})
            out += stars->Find(star)->ActiveSelf() ? '1' : '0';
        return out;
    }

    // Frames until `seconds` after the frame in which the controller started.
    void At(double seconds) {
        const int frame = static_cast<int>(seconds * 60 + 0.5);
        StepFrames(frame - frames);
        frames = frame;
    }

    // The star controller placed with its first frame run (its start).
    starFxController& PlaceStars() {
        stars = Place("StarFx");
        StepFrames(1);
        frames = 1;
        return *stars->Get<starFxController>();
    }

    engine::SceneObject* stars = nullptr;
    int frames = 0;
};

TEST_F(StarEffectsTest, StarsAppearEveryDelayAndTheSequenceEndsOneDelayAfterTheLast) {
    starFxController& c = PlaceStars();
    EXPECT_EQ(starFxController::myStarFxController.Get(), &c);
    EXPECT_EQ(Shown(), "000");
    const std::vector<std::pair<double, std::string>> timeline = {
        {0.45, "000"}, {0.55, "100"}, {0.95, "100"}, {1.05, "110"}, {1.45, "110"}, {1.55, "111"},
    };
    for (const auto& [t, shown] : timeline) {
        At(t);
        EXPECT_EQ(Shown(), shown) << "at " << t << " s";
    }
    At(1.95);
    EXPECT_FALSE(c.isEnd);
    At(2.05);
    EXPECT_TRUE(c.isEnd);
    EXPECT_EQ(c.currentEa, 0);
    At(4);
    EXPECT_EQ(Shown(), "111");
    EXPECT_TRUE(c.isEnd);
}

TEST_F(StarEffectsTest, MoreStarsAskedForThanThereAreIsSkippedWithALogLine) {
    starFxController& c = PlaceStars();
    c.ea = 5;
    At(2.55);
    EXPECT_EQ(Shown(), "111");
    EXPECT_TRUE(log().Contains("starFxController: no star 3"));
    EXPECT_TRUE(log().Contains("starFxController: no star 4"));
    EXPECT_FALSE(c.isEnd);
    At(3.05);
    EXPECT_TRUE(c.isEnd);
}

TEST_F(StarEffectsTest, TheDownArrowKeyRestartsTheSequenceRunningOrEnded) {
    starFxController& c = PlaceStars();
    engine::InputDriver input(rt());
    At(1.2);
    ASSERT_EQ(Shown(), "110");
    input.DownArrow();
    ++frames;
    EXPECT_EQ(Shown(), "000");
    EXPECT_EQ(c.currentEa, 0);
    At(1.2 + 0.45);
    EXPECT_EQ(Shown(), "000");
    At(1.2 + 0.55);
    EXPECT_EQ(Shown(), "100");

    At(5);
    ASSERT_TRUE(c.isEnd);
    input.DownArrow();
    ++frames;
    EXPECT_FALSE(c.isEnd);
    EXPECT_EQ(Shown(), "000");
    At(5.6);
    EXPECT_EQ(Shown(), "100");
}

TEST_F(StarEffectsTest, TheLastControllerIsHeldWeakly) {
    starFxController& c = PlaceStars();
    ASSERT_EQ(starFxController::myStarFxController.Get(), &c);
    rt().GetScene().Destroy(stars);
    EXPECT_EQ(starFxController::myStarFxController.Get(), nullptr);
}

class VfxControllerTest : public StarEffectsTest {
  protected:
    void SetUp() override {
        StarEffectsTest::SetUp();
        scene = Place("VfxScene");
        // An effect left from before, and one that is not an effect.
        leftover = rt().GetScene().CreateObject("Leftover");
        leftover->SetTag("Effects");
        rt().GetScene().CreateObject("Plain");
        StepFrames(1);
        vfx = scene->Get<vfxController>();
    }

    // Names of the live tagged effects, in tree order.
    std::vector<std::string> Effects() {
        std::vector<std::string> out;
        for (engine::SceneObject* o : rt().GetScene().FindAllWithTag("Effects")) out.push_back(o->Name());
        return out;
    }
    int StarCount() const {
        starFxController* c = starFxController::myStarFxController.Get();
        return c ? c->ea : -1;
    }

    engine::SceneObject* scene = nullptr;
    engine::SceneObject* leftover = nullptr;
    vfxController* vfx = nullptr;
};

TEST_F(VfxControllerTest, EachChoiceReplacesTheTaggedEffectsWithTheChosenOnes) {
    // Nothing is spawned at the start; the defaults are star list 0, entry 0, three stars, background 1.
    EXPECT_EQ(Effects(), std::vector<std::string>{"Leftover"});
    EXPECT_EQ(vfx->currentLevel, 3);
    EXPECT_EQ(vfx->currentBgFx, 1);

    engine::Ref<engine::SceneObject> gone(leftover);
    vfx->PlayStarFX();
    EXPECT_FALSE(gone);
    EXPECT_EQ(vfx->DesStarFxObjs.size(), 1u);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bg1", "StarA"}));
    EXPECT_EQ(StarCount(), 3);
    // The template objects themselves stay.
    EXPECT_NE(scene->Find("Templates/StarA"), nullptr);

    vfx->ChangedStarImage(1);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bg1", "StarB0"}));
    EXPECT_EQ(vfx->DesStarFxObjs.size(), 2u);
    vfx->ChangedStarFX(1);
    vfx->ChangedLevel(5);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bg1", "StarB1"}));
    EXPECT_EQ(StarCount(), 5);
    vfx->ChangedBgFx(0);
    EXPECT_EQ(Effects(), std::vector<std::string>{"StarB1"});
}

TEST_F(VfxControllerTest, WhatAReplaySpawnsIsTaggedSoTheNextReplayClearsIt) {
    // The template of background 2 carries no tag of its own.
    auto copies = [&] {
        int n = 0;
        for (engine::SceneObject* o : rt().GetScene().Roots())
            if (o->Name() == "Bg2" && !o->IsDestroyed()) ++n;
        return n;
    };
    vfx->ChangedBgFx(2);
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Bg2", "StarA"}));
    vfx->PlayStarFX();
    vfx->ChangedStarFX(0);
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(scene->Find("Templates/Bg2")->Tag(), "");
}

TEST_F(VfxControllerTest, ChoicesOutsideTheListsSpawnNothingOfThatList) {
    vfx->ChangedBgFx(0);
    // A star list outside 0..4 ends the replay after the clearing.
    vfx->ChangedStarImage(7);
    EXPECT_TRUE(Effects().empty());

    vfx->currentStarImage = 0;
    vfx->currentBgFx = 4;
    vfx->ChangedStarFX(3);
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(log().Contains("vfxController: no background effect 4"));
    EXPECT_TRUE(log().Contains("vfxController: no star effect 3"));
    vfx->ChangedStarFX(0);
    EXPECT_EQ(Effects(), std::vector<std::string>{"StarA"});
}

} // namespace
