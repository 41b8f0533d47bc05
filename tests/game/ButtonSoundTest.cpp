// In the running game a button bound with AddClick plays the common click clip of the shipped resources
// on the game's effect player, whether or not the button is interactable; a tap target bound with
// AddClickEvent plays nothing.
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/SoundMgr.h"
#include "framework/ui/BaseViewUI.h"
#include "framework/ui/ButtonClickHelper.h"
#include "framework/ui/UIEvent.h"
#include "game/Game.h"
#include "game/GameSceneFixture.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ButtonSoundTest : public testing_support::GameSceneFixture {
  protected:
    // Paths of the clips the game's effect sources are playing.
    std::vector<std::string> PlayingEffects(Parlor::Game& game) const {
        std::vector<std::string> out;
        for (const auto& ref : game.soundMgr()->AudioSourceList)
            if (engine::AudioSource* s = ref.Get(); s && s->isPlaying() && s->clip)
                out.push_back(s->clip->path);
        return out;
    }
};

TEST_F(ButtonSoundTest, AddClickTapsPlayTheClickClipAndAddClickEventTapsPlayNone) {
    Parlor::Game& game = StartGame();
    engine::SceneObject* main = OpenMainScreen();
    ASSERT_NE(main, nullptr);

    struct Case {
        const char* name;
        bool addClick;
        bool interactable;
        bool sound;
    };
    const Case cases[] = {
        {"AddClick, interactable", true, true, true},
        {"AddClick, not interactable", true, false, true},
        {"AddClickEvent", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* target = rt().GetScene().CreateObject(std::string("Button ") + c.name, main);
        target->Transform().SetSizeDelta({160, 120});
        target->Add<engine::Image>();
        int calls = 0;
        if (c.addClick) {
            BaseViewUI* view = target->Add<BaseViewUI>();
            view->AddClick(
                target, [&](engine::SceneObject*, const std::any&) { ++calls; }, {}, "unused");
            UIEvent::GetButton(target)->SetDisable(c.interactable);
        } else {
            ButtonClickHelper::AddClickEvent(target, [&](engine::SceneObject*) { ++calls; });
        }
        StepFrames(30); // earlier clicks have finished playing
        ASSERT_TRUE(PlayingEffects(game).empty());

        ASSERT_TRUE(testing_support::Tap(rt(), ScreenPath(target->Name())));
        EXPECT_EQ(calls, c.interactable ? 1 : 0);
        const std::vector<std::string> expected =
            c.sound ? std::vector<std::string>{std::string(UIEvent::ClickSoundPath)}
                    : std::vector<std::string>{};
        EXPECT_EQ(PlayingEffects(game), expected);
        rt().GetScene().Destroy(target);
    }
}

} // namespace
